import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { createInvite } from '../../src/household/invites.js';
import { hashPassword } from '../../src/auth/passwords.js';
import { DEMO_HOUSEHOLD_NAME } from '../../src/demo/seed.js';
import {
  MINUTE,
  getSession,
  linkIn,
  postJson,
  readOutbox,
  sessionOf,
  signIn,
  testClock,
} from '../support/auth-helpers.js';
import { TEST_PASSWORD, startService, type RunningService } from '../support/helpers.js';

// Password hashing as it is, watched: some answers must come without any.
vi.mock('../../src/auth/passwords.js', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../src/auth/passwords.js')>();
  return { ...real, hashPassword: vi.fn(real.hashPassword) };
});

const CLIENT_ORIGIN = 'http://127.0.0.1:4200';
const clock = testClock();
let service: RunningService;
let invite: string;

beforeAll(async () => {
  service = await startService({ env: { FENMOR_CLIENT_ORIGIN: CLIENT_ORIGIN }, now: clock.now });
  invite = service.app.serviceConfig.demoInviteCode;
});
afterAll(async () => {
  await service.close();
});

function signUp(fields: Partial<Record<'name' | 'email' | 'password' | 'inviteCode', string>>) {
  return postJson(service, '/api/auth/sign-up/email', {
    name: 'Nia New',
    email: 'nia@example.com',
    password: 'a long enough password',
    inviteCode: invite,
    ...fields,
  });
}

async function emailStatus(email: string): Promise<unknown> {
  const res = await fetch(
    `${service.url}/api/signup/email-status?email=${encodeURIComponent(email)}`,
  );
  expect(res.status).toBe(200);
  return res.json();
}

/** The newest e-mail to `to`, which must have come after `since` e-mails were in the outbox. */
async function newestEmailTo(to: string, since: number) {
  const emails = await readOutbox(service);
  expect(emails.length).toBeGreaterThan(since);
  expect(emails[0]!.to).toBe(to);
  return emails[0]!;
}

function verifyEmail(token: string) {
  return fetch(`${service.url}/api/auth/verify-email?token=${encodeURIComponent(token)}`);
}

describe('sign-up', () => {
  it('creates an unverified account that signs in once the e-mailed link is followed', async () => {
    expect(await emailStatus('nia@example.com')).toEqual({ taken: false });
    const before = (await readOutbox(service)).length;
    const res = await signUp({ inviteCode: ` ${invite.toLowerCase()} ` });
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({});
    expect(await emailStatus('NIA@example.com')).toEqual({ taken: true });

    expect((await signIn(service, 'nia@example.com', 'a long enough password')).status).toBe(403);

    const email = await newestEmailTo('nia@example.com', before);
    expect(email.subject).toBe('Confirm your email for Fenmor');
    const link = linkIn(email);
    expect(link.origin + link.pathname).toBe(`${CLIENT_ORIGIN}/verify`);
    const token = link.searchParams.get('token')!;

    const verified = await verifyEmail(token);
    expect(verified.status).toBe(200);
    expect(await verified.json()).toEqual({});
    const again = await verifyEmail(token);
    expect(again.status).toBe(400);
    expect(await again.json()).toEqual({
      message: 'That link is not valid or has expired.',
      code: 'INVALID_TOKEN',
    });

    const signedIn = await signIn(service, 'nia@example.com', 'a long enough password');
    expect(signedIn.status).toBe(200);
    expect(await signedIn.json()).toMatchObject({
      user: { name: 'Nia New', emailVerified: true, role: 'user' },
    });
    // The invite worked once; the new account is in no household.
    expect((await signUp({ email: 'other@example.com' })).status).toBe(400);
    const household = await fetch(`${service.url}/api/household`, {
      headers: { authorization: `Bearer ${signedIn.headers.get('set-auth-token')}` },
    });
    expect(household.status).toBe(403);
  });

  it('joins the household an invite names, with its role', async () => {
    const demoHousehold = service.app.db
      .prepare('SELECT id FROM households')
      .pluck()
      .get() as string;
    createInvite(
      service.app.db,
      {
        code: 'HOUSE-123',
        kind: 'household',
        email: 'hal@example.com',
        householdId: demoHousehold,
        role: 'VIEWER',
        ttlMs: 60 * MINUTE,
      },
      clock.now(),
    );
    const before = (await readOutbox(service)).length;
    expect(
      (await signUp({ email: 'hal@example.com', name: 'Hal House', inviteCode: 'HOUSE-123' }))
        .status,
    ).toBe(200);
    expect(
      (
        await verifyEmail(
          linkIn(await newestEmailTo('hal@example.com', before)).searchParams.get('token')!,
        )
      ).status,
    ).toBe(200);

    const token = await sessionOf(service, 'hal@example.com', 'a long enough password');
    const res = await fetch(`${service.url}/api/household`, {
      headers: { authorization: `Bearer ${token}` },
    });
    expect(await res.json()).toMatchObject({ name: DEMO_HOUSEHOLD_NAME, viewerRole: 'VIEWER' });
  });

  it.each([
    [
      'an unknown invite code',
      { inviteCode: 'NOT-A-CODE' },
      400,
      { message: 'That invite code is not valid.', code: 'INVALID_INVITE' },
    ],
    [
      'a taken address',
      { email: 'Demo@fenmor.local' },
      422,
      { message: 'An account with this email already exists.', code: 'EMAIL_TAKEN' },
    ],
    [
      'a short password',
      { password: '123456789' },
      400,
      { message: 'Password must be at least 10 characters long.' },
    ],
    [
      'a malformed address',
      { email: 'someone@localhost' },
      400,
      { message: 'Enter a valid email address.' },
    ],
    ['an empty name', { name: '  ' }, 400, { message: 'Enter your name.' }],
  ])('refuses %s', async (_case, fields, status, body) => {
    const before = (await readOutbox(service)).length;
    // A fresh invite each time, so only the field under test is wrong.
    invite = `FRESH-${Math.random().toString(36).slice(2)}`;
    createInvite(service.app.db, { code: invite, kind: 'signup', ttlMs: 60 * MINUTE }, clock.now());
    const res = await signUp({ email: `case-${before}@example.com`, ...fields });
    expect(res.status).toBe(status);
    expect(await res.json()).toEqual(body);
    expect((await readOutbox(service)).length).toBe(before);
  });

  it('refuses an expired invite', async () => {
    createInvite(
      service.app.db,
      { code: 'SHORT-LIVED', kind: 'signup', ttlMs: MINUTE },
      clock.now() - 2 * MINUTE,
    );
    expect((await signUp({ email: 'late@example.com', inviteCode: 'SHORT-LIVED' })).status).toBe(
      400,
    );
  });
});

describe('verification e-mail', () => {
  it('is sent only to an unverified account, and the answer does not tell', async () => {
    const before = (await readOutbox(service)).length;
    for (const email of ['nobody@fenmor.local', 'demo@fenmor.local', 'unverified@fenmor.local']) {
      const res = await postJson(service, '/api/auth/send-verification-email', { email });
      expect(res.status).toBe(200);
      expect(await res.json()).toEqual({});
    }
    const emails = await readOutbox(service);
    expect(emails.length).toBe(before + 1);
    expect(emails[0]!.to).toBe('unverified@fenmor.local');
    expect(linkIn(emails[0]!).pathname).toBe('/verify');
  });

  it('links expire after a day', async () => {
    const before = (await readOutbox(service)).length;
    await postJson(service, '/api/auth/send-verification-email', {
      email: 'unverified@fenmor.local',
    });
    const token = linkIn(await newestEmailTo('unverified@fenmor.local', before)).searchParams.get(
      'token',
    )!;
    clock.advance(24 * 60 * MINUTE + 1000);
    expect((await verifyEmail(token)).status).toBe(400);
    expect((await fetch(`${service.url}/api/auth/verify-email`)).status).toBe(400);
  });

  it('sends three in a row to one address, then answers 429 alike with or without an account, for a while', async () => {
    const before = (await readOutbox(service)).length;
    const send = (email: string) => postJson(service, '/api/auth/send-verification-email', { email });
    const statuses = async (email: string, times: number) => {
      const answers: number[] = [];
      for (let i = 0; i < times; i++) answers.push((await send(email)).status);
      return answers;
    };
    expect(await statuses('unverified@fenmor.local', 6)).toEqual([200, 200, 200, 429, 429, 429]);
    expect(await statuses('Nobody@Fenmor.local ', 4)).toEqual([200, 200, 200, 429]);
    const held = await send('unverified@fenmor.local');
    expect(held.status).toBe(429);
    expect(held.headers.get('retry-after')).toBe('60');
    expect(await held.json()).toEqual({ message: 'Too many attempts. Try again in 60 seconds.', code: 'TOO_MANY_ATTEMPTS' });
    expect((await readOutbox(service)).length).toBe(before + 3);
    // Another address is not held up.
    expect((await send('demo@fenmor.local')).status).toBe(200);

    clock.advance(MINUTE + 1000);
    expect(await statuses('unverified@fenmor.local', 1)).toEqual([200]);
    expect((await readOutbox(service)).length).toBe(before + 4);
    // The limit is forgotten after a quiet hour, for the tests that follow.
    clock.advance(2 * 60 * MINUTE);
  });
});

describe('password reset', () => {
  function requestReset(email: string, redirectTo?: string) {
    return postJson(
      service,
      '/api/auth/request-password-reset',
      redirectTo === undefined ? { email } : { email, redirectTo },
    );
  }
  function resetPassword(token: string, newPassword: string) {
    return postJson(service, '/api/auth/reset-password', { token, newPassword });
  }

  it('sets a new password through the e-mailed link once, and ends every session', async () => {
    const session = await sessionOf(service, 'member@fenmor.local');
    const before = (await readOutbox(service)).length;
    const res = await requestReset('MEMBER@fenmor.local', '/reset');
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({});
    const email = await newestEmailTo('member@fenmor.local', before);
    expect(email.subject).toBe('Reset your Fenmor password');
    const link = linkIn(email);
    expect(link.origin + link.pathname).toBe(`${CLIENT_ORIGIN}/reset`);
    const token = link.searchParams.get('token')!;

    // Too short a password leaves the link usable.
    expect(await (await resetPassword(token, 'short')).json()).toEqual({
      message: 'Password must be at least 10 characters long.',
    });
    expect((await resetPassword(token, 'a brand new password')).status).toBe(200);

    expect(await (await getSession(service, session)).json()).toEqual({
      user: null,
      session: null,
    });
    expect((await signIn(service, 'member@fenmor.local')).status).toBe(401);
    expect((await signIn(service, 'member@fenmor.local', 'a brand new password')).status).toBe(200);

    const reused = await resetPassword(token, 'yet another password');
    expect(reused.status).toBe(400);
    expect(await reused.json()).toEqual({
      message: 'That reset link is not valid or has expired.',
      code: 'INVALID_TOKEN',
    });
  });

  it('links expire after an hour', async () => {
    const before = (await readOutbox(service)).length;
    await requestReset('viewer@fenmor.local');
    const link = linkIn(await newestEmailTo('viewer@fenmor.local', before));
    expect(link.pathname).toBe('/reset');
    clock.advance(60 * MINUTE + 1000);
    expect(
      (await resetPassword(link.searchParams.get('token')!, 'a brand new password')).status,
    ).toBe(400);
    expect((await signIn(service, 'viewer@fenmor.local', TEST_PASSWORD)).status).toBe(200);
  });

  it('checks the token before hashing the new password', async () => {
    const hashes = vi.mocked(hashPassword).mock.calls.length;
    const res = await resetPassword('a-made-up-token', 'a brand new password');
    expect(res.status).toBe(400);
    expect(await res.json()).toMatchObject({ code: 'INVALID_TOKEN' });
    expect(vi.mocked(hashPassword).mock.calls.length).toBe(hashes);
  });

  it('keeps only the newest link working', async () => {
    const before = (await readOutbox(service)).length;
    await requestReset('nohousehold@fenmor.local');
    await requestReset('nohousehold@fenmor.local');
    const [newer, older] = (await readOutbox(service)).slice(0, 2);
    expect((await readOutbox(service)).length).toBe(before + 2);
    const token = (email: typeof newer) => linkIn(email!).searchParams.get('token')!;
    expect((await resetPassword(token(older), 'a brand new password')).status).toBe(400);
    expect((await resetPassword(token(newer), 'a brand new password')).status).toBe(200);
  });

  it('answers an unknown address like a known one and sends nothing', async () => {
    const before = (await readOutbox(service)).length;
    const res = await requestReset('nobody@fenmor.local', '/reset');
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({});
    expect((await readOutbox(service)).length).toBe(before);
  });

  it.each([
    'https://evil.example/reset',
    '//evil.example/reset',
    '/\\evil.example/reset',
    'http://127.0.0.1:4201/reset',
  ])('refuses to point the link at %s', async (redirectTo) => {
    const before = (await readOutbox(service)).length;
    const res = await requestReset('demo@fenmor.local', redirectTo);
    expect(res.status).toBe(400);
    expect((await readOutbox(service)).length).toBe(before);
  });
});

describe('outbox', () => {
  it('lists the e-mails newest first, as JSON or as a page', async () => {
    await postJson(service, '/api/auth/request-password-reset', {
      email: 'demo@fenmor.local',
      redirectTo: '/reset',
    });
    await postJson(service, '/api/auth/send-verification-email', {
      email: 'unverified@fenmor.local',
    });
    const emails = await readOutbox(service);
    expect(emails.slice(0, 2).map((email) => email.to)).toEqual([
      'unverified@fenmor.local',
      'demo@fenmor.local',
    ]);
    expect(Object.keys(emails[0]!).sort()).toEqual(['createdAt', 'id', 'subject', 'text', 'to']);
    expect(emails.map((email) => email.id)).toEqual(
      emails.map((email) => email.id).sort((a, b) => b - a),
    );

    const page = await fetch(`${service.url}/dev/outbox`, {
      headers: { accept: 'text/html,application/xhtml+xml,*/*;q=0.8' },
    });
    expect(page.headers.get('content-type')).toMatch(/^text\/html/);
    const html = await page.text();
    const resetLink = linkIn(emails[1]!).href.replace(/&/g, '&amp;');
    expect(html).toContain(`<a href="${resetLink}">`);
    expect(html.indexOf('unverified@fenmor.local')).toBeLessThan(html.indexOf('demo@fenmor.local'));
  });

  it('escapes what users typed', async () => {
    createInvite(
      service.app.db,
      { code: 'ESCAPE-ME', kind: 'signup', ttlMs: 60 * MINUTE },
      clock.now(),
    );
    expect(
      (await signUp({ name: '<b>Bold</b>', email: 'bold@example.com', inviteCode: 'ESCAPE-ME' }))
        .status,
    ).toBe(200);
    const html = await (
      await fetch(`${service.url}/dev/outbox`, { headers: { accept: 'text/html' } })
    ).text();
    expect(html).toContain('Hi &lt;b&gt;Bold&lt;/b&gt;,');
    expect(html).not.toContain('<b>Bold</b>');
  });
});

describe('requests that anyone may make', () => {
  it.each([
    ['address look-ups', (url: string, i: number) => fetch(`${url}/api/signup/email-status?email=someone${i}%40example.com`)],
    [
      'reset requests',
      (url: string, i: number) =>
        fetch(`${url}/api/auth/request-password-reset`, {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ email: i % 2 ? `someone${i}@example.com` : 'demo@fenmor.local' }),
        }),
    ],
  ])('are limited per client address: %s', async (_case, call) => {
    const own = testClock();
    const fresh = await startService({ now: own.now });
    try {
      for (let i = 0; i < 20; i++) expect((await call(fresh.url, i)).status).toBe(200);
      const refused = await call(fresh.url, 20);
      expect(refused.status).toBe(429);
      expect(refused.headers.get('retry-after')).toBe('30');
      expect(await refused.json()).toEqual({
        message: 'Too many attempts. Try again in 30 seconds.',
        code: 'TOO_MANY_ATTEMPTS',
      });
      // Sign-in is not held up by them.
      expect((await signIn(fresh, 'demo@fenmor.local')).status).toBe(200);
      own.advance(30_000);
      expect((await call(fresh.url, 21)).status).toBe(200);
    } finally {
      await fresh.close();
    }
  });
});
