import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../src/auth/users.js';
import { getSession, sessionOf } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';

let service: RunningService;
beforeAll(async () => {
  service = await startService();
});
afterAll(async () => {
  await service.close();
});

const bearer = (token: string) => ({ authorization: `Bearer ${token}` });

/** The first bytes of a PNG picture of `width` × `height` (all the service reads of it). */
function pngHeader(width: number, height: number, size = 64): Buffer {
  const bytes = Buffer.alloc(size);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]).copy(bytes);
  bytes.write('IHDR', 12, 'latin1');
  bytes.writeUInt32BE(width, 16);
  bytes.writeUInt32BE(height, 20);
  return bytes;
}

function upload(token: string | null, file: Buffer, crop?: unknown, filename = 'me.png', type = 'image/png') {
  const form = new FormData();
  form.append('picture', new Blob([new Uint8Array(file)], { type }), filename);
  if (crop !== undefined) form.append('crop', JSON.stringify(crop));
  return fetch(`${service.url}/api/profile/picture`, {
    method: 'POST',
    headers: token ? bearer(token) : {},
    body: form,
  });
}

describe('tour state', () => {
  it('is open for an account that has not finished it and closed once completed', async () => {
    const token = await sessionOf(service, 'member@fenmor.local');
    const tour = () => fetch(`${service.url}/api/profile/tour`, { headers: bearer(token) });
    // The demo accounts have finished it; an account that has not is given here.
    expect(await (await tour()).json()).toEqual({ completed: true });
    const userId = findUserByEmail(service.app.db, 'member@fenmor.local')!.id;
    service.app.db.prepare('DELETE FROM tour_completions WHERE user_id = ?').run(userId);
    expect(await (await tour()).json()).toEqual({ completed: false });

    const done = await fetch(`${service.url}/api/profile/tour/complete`, { method: 'POST', headers: bearer(token) });
    expect(done.status).toBe(200);
    expect(await (await tour()).json()).toEqual({ completed: true });
    expect((await fetch(`${service.url}/api/profile/tour`)).status).toBe(401);
  });
});

describe('profile picture', () => {
  it('stores the framed square and serves it as a fixed-type, unsniffable picture', async () => {
    const token = await sessionOf(service, 'demo@fenmor.local');
    const file = pngHeader(1200, 800);
    const res = await upload(token, file, { x: 1, y: 0, zoom: 2 });
    expect(res.status).toBe(200);
    const { image } = (await res.json()) as { image: string };
    expect(image).toMatch(new RegExp(`^${service.url}/api/profile/pictures/[\\w-]{22}$`));
    const session = (await (await getSession(service, token)).json()) as { user: { image: string } };
    expect(session.user.image).toBe(image);

    const served = await fetch(image);
    expect(served.status).toBe(200);
    expect(served.headers.get('content-type')).toBe('image/svg+xml');
    expect(served.headers.get('x-content-type-options')).toBe('nosniff');
    expect(served.headers.get('content-security-policy')).toContain("default-src 'none'");
    const svg = await served.text();
    // A 1200 × 800 picture at zoom 2, pushed right and up: the 400-pixel square at (800, 0).
    expect(svg).toContain('viewBox="800 0 400 400"');
    expect(svg).toContain(`href="data:image/png;base64,${file.toString('base64')}"`);

    // A new picture replaces the old one, whose address stops answering.
    const again = (await (await upload(token, pngHeader(10, 10))).json()) as { image: string };
    expect(again.image).not.toBe(image);
    expect((await fetch(image)).status).toBe(404);
    expect(await (await fetch(again.image)).text()).toContain('viewBox="0 0 10 10"');

    const removed = await fetch(`${service.url}/api/profile/picture`, { method: 'DELETE', headers: bearer(token) });
    expect(await removed.json()).toEqual({ image: null });
    expect((await fetch(again.image)).status).toBe(404);
    const after = (await (await getSession(service, token)).json()) as { user: { image: string | null } };
    expect(after.user.image).toBeNull();
  });

  it.each([
    ['a text file named .png', Buffer.from('<script>alert(1)</script>'.padEnd(200, ' ')), 415, 'Choose a JPG, PNG, or WebP picture.'],
    ['a GIF', Buffer.from('GIF89a\x01\x00\x01\x00\x00\x00\x00;', 'latin1'), 415, 'Choose a JPG, PNG, or WebP picture.'],
    ['a picture just over 5 MB', pngHeader(10, 10, 5 * 1024 * 1024 + 1), 413, 'Choose a picture smaller than 5 MB.'],
    ['a body far over the limit', pngHeader(10, 10, 6 * 1024 * 1024), 413, 'Request body is too large.'],
  ])('refuses %s and keeps the picture it had', async (_case, file, status, message) => {
    const token = await sessionOf(service, 'viewer@fenmor.local');
    const before = (await (await upload(token, pngHeader(4, 4))).json()) as { image: string };
    const res = await upload(token, file);
    expect(res.status).toBe(status);
    expect(((await res.json()) as { message: string }).message).toBe(message);
    const session = (await (await getSession(service, token)).json()) as { user: { image: string } };
    expect(session.user.image).toBe(before.image);
  });

  it.each([
    ['a crop outside its ranges', { x: 2, y: 0.5, zoom: 1 }],
    ['a crop that is not a record', 'centre'],
  ])('refuses %s', async (_case, crop) => {
    const token = await sessionOf(service, 'viewer@fenmor.local');
    const res = await upload(token, pngHeader(10, 10), crop);
    expect(res.status).toBe(400);
  });

  it('answers only a signed-in caller, and only known picture ids', async () => {
    expect((await upload(null, pngHeader(10, 10))).status).toBe(401);
    expect((await fetch(`${service.url}/api/profile/picture`, { method: 'DELETE' })).status).toBe(401);
    expect((await fetch(`${service.url}/api/profile/pictures/AAAAAAAAAAAAAAAAAAAAAA`)).status).toBe(404);
    expect((await fetch(`${service.url}/api/profile/pictures/..%2F..%2Fetc`)).status).toBe(400);
  });
});
