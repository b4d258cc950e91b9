/**
 * What an uploaded picture is, read from its bytes (never from its name or the type the browser
 * claimed), and the square of it the user framed.
 */

export type PictureType = 'image/jpeg' | 'image/png' | 'image/webp';

export interface PictureInfo {
  type: PictureType;
  width: number;
  height: number;
}

/** Where the framing square sits (0..1 along the free width and height) and how far it zooms (1..4). */
export interface Crop {
  x: number;
  y: number;
  zoom: number;
}

export interface CropSquare {
  left: number;
  top: number;
  side: number;
}

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function pngInfo(bytes: Buffer): PictureInfo | null {
  if (bytes.length < 24 || !bytes.subarray(0, 8).equals(PNG_SIGNATURE)) return null;
  if (bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  return { type: 'image/png', width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

/** Start-of-frame markers carry the size; C4 (Huffman tables), C8 and CC (arithmetic) do not. */
function isStartOfFrame(marker: number): boolean {
  return marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
}

function jpegInfo(bytes: Buffer): PictureInfo | null {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8 || bytes[2] !== 0xff) return null;
  let at = 2;
  while (at + 4 <= bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1]!;
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    if (marker === 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
      at += 2;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return null; // end, or scan data before any frame
    const length = bytes.readUInt16BE(at + 2);
    if (length < 2) return null;
    if (isStartOfFrame(marker)) {
      if (at + 9 > bytes.length) return null;
      return { type: 'image/jpeg', height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
    }
    at += 2 + length;
  }
  return null;
}

function webpInfo(bytes: Buffer): PictureInfo | null {
  if (bytes.length < 30) return null;
  if (bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'WEBP') return null;
  const chunk = bytes.toString('latin1', 12, 16);
  if (chunk === 'VP8 ') {
    // A key frame: its start code, then 14-bit width and height.
    if (bytes[23] !== 0x9d || bytes[24] !== 0x01 || bytes[25] !== 0x2a) return null;
    return { type: 'image/webp', width: bytes.readUInt16LE(26) & 0x3fff, height: bytes.readUInt16LE(28) & 0x3fff };
  }
  if (chunk === 'VP8L') {
    if (bytes[20] !== 0x2f) return null;
    const bits = bytes.readUInt32LE(21);
    return { type: 'image/webp', width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  if (chunk === 'VP8X') {
    return { type: 'image/webp', width: bytes.readUIntLE(24, 3) + 1, height: bytes.readUIntLE(27, 3) + 1 };
  }
  return null;
}

/** The picture's type and size, or null when the bytes are not a JPEG, PNG or WebP picture with a size. */
export function readPictureInfo(bytes: Buffer): PictureInfo | null {
  const info = pngInfo(bytes) ?? jpegInfo(bytes) ?? webpInfo(bytes);
  return info && info.width > 0 && info.height > 0 ? info : null;
}

/** The square of a w × h picture that the crop frames (rounded to whole pixels). */
export function cropSquare(width: number, height: number, crop: Crop): CropSquare {
  const side = Math.max(1, Math.round(Math.min(width, height) / crop.zoom));
  return {
    side,
    left: Math.round((width - side) * crop.x),
    top: Math.round((height - side) * crop.y),
  };
}

/** A crop record sent as JSON text, or null when it is not one. */
export function parseCrop(text: string | undefined): Crop | null {
  if (text === undefined) return { x: 0.5, y: 0.5, zoom: 1 };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { x, y, zoom } = value as Record<string, unknown>;
  const within = (n: unknown, low: number, high: number): n is number =>
    typeof n === 'number' && Number.isFinite(n) && n >= low && n <= high;
  if (!within(x, 0, 1) || !within(y, 0, 1) || !within(zoom, 1, 4)) return null;
  return { x, y, zoom };
}

/** The side, in pixels, of the square picture that is served. */
const SERVED_SIDE = 256;

/**
 * The stored picture as served: an SVG document that shows the framed square of the original
 * bytes (embedded as they were uploaded). The document is built only from the checked type,
 * numbers and base64 text, so nothing of the upload can become markup.
 */
export function framedPictureSvg(type: PictureType, bytes: Buffer, square: CropSquare, width: number, height: number): string {
  const { left, top, side } = square;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${SERVED_SIDE}" height="${SERVED_SIDE}" ` +
    `viewBox="${left} ${top} ${side} ${side}">` +
    `<image width="${width}" height="${height}" href="data:${type};base64,${bytes.toString('base64')}"/>` +
    '</svg>'
  );
}
