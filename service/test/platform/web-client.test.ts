import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { io as connect } from 'socket.io-client';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { publishRelease } from '../../src/notifications/events.js';
import { startService, TEST_PASSWORD, type RunningService } from '../support/helpers.js';

const THEME_SCRIPT = "document.documentElement.dataset.theme = 'dark';";
const INDEX = `<!doctype html><html><head><script>${THEME_SCRIPT}</script><script type="module" src="/assets/app-1a2b.js"></script></head><body><div id="root"></div></body></html>`;

describe('the web client served from the service', () => {
  let dir: string;
  let service: RunningService;

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'fenmor-web-'));
    const root = join(dir, 'dist');
    mkdirSync(join(root, 'assets'), { recursive: true });
    writeFileSync(join(root, 'index.html'), INDEX);
    writeFileSync(join(root, 'assets', 'app-1a2b.js'), 'console.log("app");');
    writeFileSync(join(root, 'favicon.svg'), '<svg xmlns="http://www.w3.org/2000/svg"/>');
    writeFileSync(join(root, '.env'), 'SECRET=1');
    writeFileSync(join(dir, 'outside.txt'), 'not for the web');
    symlinkSync(join(dir, 'outside.txt'), join(root, 'assets', 'leak.txt'));
    service = await startService({ env: { FENMOR_WEB_ROOT: root } });
  });
  afterAll(async () => {
    await service?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it('answers the index at the root and at every client route, with a policy for its inline script', async () => {
    const hash = createHash('sha256').update(THEME_SCRIPT).digest('base64');
    for (const path of ['/', '/accounts', '/transactions?open=abc', '/plaid/complete?status=linked']) {
      const res = await fetch(`${service.url}${path}`);
      expect(res.status, path).toBe(200);
      expect(res.headers.get('content-type'), path).toBe('text/html; charset=utf-8');
      expect(await res.text(), path).toBe(INDEX);
      const policy = res.headers.get('content-security-policy') ?? '';
      expect(policy).toContain(`script-src 'self' 'sha256-${hash}'`);
      expect(policy).toContain("connect-src 'self'");
      expect(policy).toContain("frame-ancestors 'none'");
      // A report's PDF is shown in a frame from the page's own object address, and nothing else is.
      expect(policy).toMatch(/(^|; )frame-src blob:(;|$)/);
    }
  });

  it('serves the built files with their types, bundled ones for a year', async () => {
    const script = await fetch(`${service.url}/assets/app-1a2b.js`);
    expect(script.status).toBe(200);
    expect(script.headers.get('content-type')).toBe('text/javascript; charset=utf-8');
    expect(script.headers.get('cache-control')).toBe('public, max-age=31536000, immutable');
    expect(await script.text()).toBe('console.log("app");');

    const icon = await fetch(`${service.url}/favicon.svg`);
    expect(icon.headers.get('content-type')).toBe('image/svg+xml');
    expect(icon.headers.get('cache-control')).toBe('no-cache');
  });

  it.each([
    ['a missing bundled file', '/assets/gone-9z9z.js'],
    ['a hidden file', '/.env'],
    ['an encoded dot segment', '/assets/%2e%2e/%2e%2e/outside.txt'],
    ['an encoded separator', '/assets%2f..%2f..%2foutside.txt'],
    ['a link out of the folder', '/assets/leak.txt'],
    ['an unknown API address', '/api/nothing-here'],
  ])('answers 404 for %s', async (_case, url) => {
    // Sent as they stand (fetch would resolve the dot segments first), to the service's own Host.
    const res = await service.app.inject({ method: 'GET', url, headers: { host: new URL(service.url).host } });
    expect(res.statusCode).toBe(404);
    expect(res.body).not.toContain('not for the web');
    expect(res.body).not.toContain('SECRET');
    expect(res.json()).toMatchObject({ message: expect.stringMatching(/^Not found/) });
  });

  it('leaves the service its own addresses', async () => {
    expect((await fetch(`${service.url}/api/health`)).status).toBe(200);
    const outbox = await fetch(`${service.url}/dev/outbox`);
    expect(outbox.headers.get('content-type')).toMatch(/^application\/json/);
  });
});

describe('the browser build\'s session cookie', () => {
  let service: RunningService;
  beforeAll(async () => {
    service = await startService();
  });
  afterAll(async () => {
    await service?.close();
  });

  const own = { 'sec-fetch-site': 'same-origin' };

  /**
   * Signs the demo owner in from the own page and answers the "name=value" of its cookie, and the
   * page's headers: the same-origin signal and the page secret.
   */
  async function signInFromOwnPage(): Promise<{ cookie: string; page: Record<string, string> }> {
    const signIn = await fetch(`${service.url}/api/auth/sign-in/email`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', ...own },
      body: JSON.stringify({ email: 'demo@fenmor.local', password: TEST_PASSWORD }),
    });
    expect(signIn.status).toBe(200);
    // No token for page scripts: it is in the cookie alone. The page gets its secret.
    expect(signIn.headers.get('set-auth-token')).toBeNull();
    const secret = signIn.headers.get('set-session-secret') ?? '';
    expect(secret).toMatch(/^[\w-]{43}$/);
    const set = signIn.headers.getSetCookie().filter((each) => !each.startsWith('fenmor_session=;'));
    expect(set).toHaveLength(1);
    expect(set[0]).toMatch(/^fenmor_session=[\w-]{20,}; Path=\/; Max-Age=604800; .*SameSite=Strict; HttpOnly$/);
    expect(set[0]).not.toContain(secret);
    return { cookie: set[0]!.split(';')[0]!, page: { ...own, 'x-session-secret': secret } };
  }

  const session = (headers: Record<string, string>) =>
    fetch(`${service.url}/api/auth/get-session`, { headers }).then(
      (res) => res.json() as Promise<{ user: { email: string } | null }>,
    );

  it('keeps the session in an HttpOnly, SameSite=Strict cookie for the own origin only, and ends it on sign-out', async () => {
    const { cookie, page } = await signInFromOwnPage();
    const secret = page['x-session-secret']!;
    expect((await session({ cookie, ...page })).user?.email).toBe('demo@fenmor.local');
    // A browser without Sec-Fetch-Site: its Origin is the signal.
    expect((await session({ cookie, origin: service.url, 'x-session-secret': secret })).user?.email).toBe('demo@fenmor.local');
    // Another page (another loopback port is only same-site) or a plain client gets nothing, with
    // the secret or without.
    expect((await session({ cookie, 'sec-fetch-site': 'same-site', 'x-session-secret': secret })).user).toBeNull();
    expect((await session({ cookie, origin: 'http://127.0.0.1:1', 'x-session-secret': secret })).user).toBeNull();
    expect((await session({ cookie })).user).toBeNull();

    const signOut = await fetch(`${service.url}/api/auth/sign-out`, { method: 'POST', headers: { cookie, ...page } });
    expect(signOut.headers.get('set-cookie')).toMatch(/^fenmor_session=; Path=\/; Max-Age=0;/);
    expect((await session({ cookie, ...page })).user).toBeNull();
  });

  it("refuses the cookie's value as a bearer token, and a write without the same-origin signal", async () => {
    const { cookie, page } = await signInFromOwnPage();
    const token = cookie.slice(cookie.indexOf('=') + 1);
    const asBearer = await fetch(`${service.url}/api/plaid/categories`, { headers: { authorization: `Bearer ${token}` } });
    expect(asBearer.status).toBe(401);
    expect((await session({ authorization: `Bearer ${token}` })).user).toBeNull();
    // Signing out with the value as a bearer token does not end the cookie's session either.
    await fetch(`${service.url}/api/auth/sign-out`, { method: 'POST', headers: { authorization: `Bearer ${token}` } });

    const addCategory = (name: string, headers: Record<string, string>) =>
      fetch(`${service.url}/api/plaid/categories`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', cookie, ...headers },
        body: JSON.stringify({ name }),
      });
    const foreign: Record<string, string>[] = [{ 'sec-fetch-site': 'same-site', origin: 'http://127.0.0.1:1' }, { 'sec-fetch-site': 'cross-site' }, {}];
    for (const headers of foreign) {
      expect((await addCategory('From another port', headers)).status, JSON.stringify(headers)).toBe(401);
    }
    expect((await addCategory('From the own page', page)).status).toBe(200);
    const names = (await (
      await fetch(`${service.url}/api/plaid/categories`, { headers: { cookie, ...page } })
    ).json()) as unknown[];
    expect(JSON.stringify(names)).toContain('From the own page');
    expect(JSON.stringify(names)).not.toContain('From another port');
  });

  it('refuses a request with two session cookies and clears every copy it may have come with', async () => {
    const { cookie, page } = await signInFromOwnPage();
    const planted = `fenmor_session=${'a'.repeat(43)}`;
    for (const both of [`${planted}; ${cookie}`, `${cookie}; ${planted}`]) {
      const res = await fetch(`${service.url}/api/auth/get-session`, { headers: { cookie: both, ...page } });
      expect(res.status).toBe(401);
      expect(await res.json()).toEqual({ message: 'Your session could not be read. Sign in again.' });
      const cleared = res.headers.getSetCookie();
      for (const path of ['/', '/api', '/api/', '/api/auth', '/api/auth/', '/api/auth/get-session']) {
        expect(cleared).toContainEqual(expect.stringMatching(new RegExp(`^fenmor_session=; Path=${path}; Max-Age=0;`)));
        expect(cleared).toContainEqual(expect.stringMatching(new RegExp(`^fenmor_session=; Path=${path}; Domain=127\\.0\\.0\\.1; Max-Age=0;`)));
      }
    }
  });

  it('takes the cookie only with the secret of the page it was set for: one planted in its place signs nobody in', async () => {
    const owner = await signInFromOwnPage();
    // Another port's program signs a session of its own in and hands its cookie to the browser.
    const planted = await fetch(`${service.url}/api/auth/sign-in/email`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', ...own },
      body: JSON.stringify({ email: 'member@fenmor.local', password: TEST_PASSWORD }),
    });
    const plantedCookie = planted.headers.getSetCookie().find((each) => !each.startsWith('fenmor_session=;'))!.split(';')[0]!;
    const plantedSecret = planted.headers.get('set-session-secret')!;
    const cases: [string, Record<string, string>, string | null][] = [
      ['the page with its own cookie', { cookie: owner.cookie, ...owner.page }, 'demo@fenmor.local'],
      ['the page after the cookie was replaced', { cookie: plantedCookie, ...owner.page }, null],
      ["the page's cookie with the planter's secret", { cookie: owner.cookie, ...own, 'x-session-secret': plantedSecret }, null],
      ['the cookie without a secret', { cookie: owner.cookie, ...own }, null],
      ['the cookie with an empty secret', { cookie: owner.cookie, ...own, 'x-session-secret': '' }, null],
    ];
    for (const [what, headers, email] of cases) {
      expect((await session(headers)).user?.email ?? null, what).toBe(email);
      const write = await fetch(`${service.url}/api/plaid/categories`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', ...headers },
        body: JSON.stringify({ name: `Written by ${what}` }),
      });
      expect(write.status, what).toBe(email ? 200 : 401);
    }
    // The answer that sets a cookie clears the copies other ports may have left at its paths.
    expect(planted.headers.getSetCookie()).toEqual(
      expect.arrayContaining([
        expect.stringMatching(/^fenmor_session=; Path=\/api; Max-Age=0;/),
        expect.stringMatching(/^fenmor_session=; Path=\/api\/auth; Max-Age=0;/),
      ]),
    );
    expect(planted.headers.getSetCookie().filter((each) => /^fenmor_session=; Path=\/; Max-Age/.test(each))).toEqual([]);

    // A cookie session from before page secrets signs in no more.
    service.app.db.prepare('UPDATE sessions SET page_secret_hash = NULL WHERE kind = ?').run('cookie');
    expect((await session({ cookie: owner.cookie, ...owner.page })).user).toBeNull();
  });

  it("lets the live feed's socket in with the cookie only beside the page's secret", async () => {
    const owner = await signInFromOwnPage();
    const other = await signInFromOwnPage();
    const attempt = (sessionSecret: string | undefined) => {
      const socket = connect(service.url, {
        path: '/api/notifications/socket',
        transports: ['websocket'],
        reconnection: false,
        forceNew: true,
        extraHeaders: { cookie: owner.cookie, origin: service.url },
        auth: sessionSecret === undefined ? {} : { sessionSecret },
      });
      const received: unknown[] = [];
      socket.on('notification', (payload: unknown) => received.push(payload));
      const ready = new Promise<string>((resolve) => {
        socket.on('connect', () => resolve('connected'));
        socket.on('connect_error', (error: Error) => resolve(error.message));
      });
      return { socket, received, ready };
    };
    const sockets = [attempt(owner.page['x-session-secret']), attempt(other.page['x-session-secret']), attempt(undefined)];
    try {
      expect(await Promise.all(sockets.map((each) => each.ready))).toEqual(['connected', 'Not signed in.', 'Not signed in.']);
      const delivered = new Promise((resolve) => sockets[0]!.socket.once('notification', resolve));
      publishRelease(service.app, { version: 'cookie-feed', title: 'Live by cookie', notes: 'N' });
      expect(await delivered).toMatchObject({ title: 'Live by cookie' });
    } finally {
      for (const each of sockets) each.socket.close();
    }
  });
});
