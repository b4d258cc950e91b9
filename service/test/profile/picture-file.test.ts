import { describe, expect, it } from 'vitest';
import { cropSquare, readPictureInfo } from '../../src/profile/picture-file.js';
import { boundaryOf, parseMultipart } from '../../src/profile/multipart.js';

function bytes(...parts: Array<string | number[]>): Buffer {
  return Buffer.concat(parts.map((part) => (typeof part === 'string' ? Buffer.from(part, 'latin1') : Buffer.from(part))));
}

const le16 = (n: number) => [n & 0xff, n >> 8];

describe('picture type and size from the bytes', () => {
  it.each([
    [
      'a JPEG (size in the frame after an APP0 segment)',
      bytes([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x4a, 0x46], [0xff, 0xc0, 0x00, 0x11, 0x08, 0x01, 0x2c, 0x02, 0x58, 0x03]),
      { type: 'image/jpeg', width: 600, height: 300 },
    ],
    [
      'a lossy WebP',
      bytes('RIFF', [0, 0, 0, 0], 'WEBPVP8 ', [0, 0, 0, 0, 0, 0, 0], [0x9d, 0x01, 0x2a], le16(640), le16(480), [0, 0]),
      { type: 'image/webp', width: 640, height: 480 },
    ],
    [
      'a lossless WebP',
      bytes('RIFF', [0, 0, 0, 0], 'WEBPVP8L', [0, 0, 0, 0], [0x2f], [0x63, 0xc0, 0x3d, 0x00], [0, 0, 0, 0, 0]),
      { type: 'image/webp', width: 100, height: 248 },
    ],
    [
      'an extended WebP',
      bytes('RIFF', [0, 0, 0, 0], 'WEBPVP8X', [0, 0, 0, 0, 0, 0, 0, 0], [0x1f, 0x03, 0x00], [0xdf, 0x01, 0x00], [0, 0]),
      { type: 'image/webp', width: 800, height: 480 },
    ],
  ])('reads %s', (_case, file, info) => {
    expect(readPictureInfo(file)).toEqual(info);
  });

  it.each([
    ['text', bytes('hello, this is not a picture at all, whatever its name says')],
    ['a JPEG start with no frame', bytes([0xff, 0xd8, 0xff, 0xda, 0x00, 0x02])],
    ['a PNG of zero width', bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13], 'IHDR', [0, 0, 0, 0, 0, 0, 0, 9])],
    ['a GIF', bytes('GIF89a', [1, 0, 1, 0, 0, 0, 0, 0x3b])],
  ])('refuses %s', (_case, file) => {
    expect(readPictureInfo(file)).toBeNull();
  });
});

describe('crop square', () => {
  it.each([
    [1200, 800, { x: 1, y: 0, zoom: 2 }, { side: 400, left: 800, top: 0 }],
    [1200, 800, { x: 0.5, y: 0.5, zoom: 1 }, { side: 800, left: 200, top: 0 }],
    [3, 3, { x: 0.5, y: 0.5, zoom: 4 }, { side: 1, left: 1, top: 1 }],
  ])('of %i × %i framed %o is %o', (width, height, crop, square) => {
    expect(cropSquare(width, height, crop)).toEqual(square);
  });
});

describe('multipart form', () => {
  it('reads fields and files, binary bytes kept as sent', () => {
    const boundary = boundaryOf('multipart/form-data; boundary="----b0und"');
    expect(boundary).toBe('----b0und');
    const body = bytes(
      '------b0und\r\nContent-Disposition: form-data; name="crop"\r\n\r\n{"x":0.5}\r\n',
      '------b0und\r\nContent-Disposition: form-data; name="picture"; filename="a.png"\r\nContent-Type: image/png\r\n\r\n',
      [0x00, 0x0d, 0x0a, 0xff],
      '\r\n------b0und--\r\n',
    );
    const parts = parseMultipart(body, boundary!)!;
    expect(parts.map((part) => [part.name, part.filename, part.contentType])).toEqual([
      ['crop', null, null],
      ['picture', 'a.png', 'image/png'],
    ]);
    expect(parts[0]!.body.toString()).toBe('{"x":0.5}');
    expect([...parts[1]!.body]).toEqual([0x00, 0x0d, 0x0a, 0xff]);
  });

  it.each([
    ['no closing delimiter', '--b\r\nContent-Disposition: form-data; name="a"\r\n\r\nvalue'],
    ['a part without a name', '--b\r\nContent-Disposition: form-data\r\n\r\nvalue\r\n--b--'],
    ['no delimiter at all', 'just text'],
  ])('refuses %s', (_case, text) => {
    expect(parseMultipart(Buffer.from(text), 'b')).toBeNull();
  });

  it('takes only form-data content types', () => {
    expect(boundaryOf('application/json')).toBeNull();
    expect(boundaryOf('multipart/mixed; boundary=x')).toBeNull();
  });
});
