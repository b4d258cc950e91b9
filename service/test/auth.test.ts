import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../src/users.js';
import {
  DAY,
  MINUTE,
  getSession,
  postJson,
  sessionOf,
  signIn,
  testClock,
  totpCode,
} from './auth-helpers.js';
import { TEST_PASSWORD, startService, type RunningService } from './helpers.js';

const ADMIN = 'admin@fenmor.local';

/** Services started by one test, stopped after it. */
const started: RunningService[] = [];
afterEach(async () => {
  await Promise.all(started.splice(0).map((service) => service.close()));
});

async function freshService(clock = testClock()) {
  const service = await startService({ now: clock.now });
  started.push(service);
  return {
    service,
    clock,
    secret: service.app.serviceConfig.demoTotpSecret,
    backupCodes: service.app.serviceConfig.demoBackupCodes,
  };
}

/** Signs the admin in with the password; returns the pending two-step token. */
async function startTwoStep(
  service: RunningService,
  headers: Record<string, string> = {},
): Promise<string> {
  const res = await signIn(service, ADMIN, TEST_PASSWORD, headers);
  expect(res.status).toBe(200);
  expect(await res.json()).toEqual({ twoFactorRedirect: true });
  expect(res.headers.get('set-auth-token')).toBeNull();
  const pending = res.headers.get('set-two-factor-token');
  expect(pending).toBeTruthy();
  return pending!;
}

function verify(
  service: RunningService,
  kind: 'totp' | 'backup-code',
  pending: string | null,
  code: string,
  trustDevice = false,
) {
  return postJson(
    service,
    `/api/auth/two-factor/verify-${kind}`,
    { code, trustDevice },
    pending ? { 'x-two-factor-token': pending } : {},
  );
}

describe('password sign-in', () => {
  let service: RunningService;
  beforeAll(async () => {
    service = await startService();
  });
  afterAll(async () => {
    await service.close();
  });

  it('hands out a bearer session that the session check accepts', async () => {
    const res = await signIn(service, '  Demo@Fenmor.local ');
    expect(res.status).toBe(200);
    const token = res.headers.get('set-auth-token')!;
    expect(token).toMatch(/^[\w-]{43}$/);
    const demo = findUserByEmail(service.app.db, 'demo@fenmor.local')!;
    const user = {
      id: demo.id,
      name: 'Dana Demo',
      email: 'demo@fenmor.local',
      image: null,
      role: 'user',
      twoFactorEnabled: false,
      emailVerified: true,
    };
    expect(await res.json()).toEqual({ twoFactorRedirect: false, user });

    const check = await getSession(service, token);
    expect(check.status).toBe(200);
    expect(check.headers.get('set-auth-token')).toBe(token);
    const body = (await check.json()) as { session: { expiresAt: string } };
    expect(body).toEqual({
      user,
      session: { impersonatedBy: null, expiresAt: body.session.expiresAt },
    });
    expect(Date.parse(body.session.expiresAt)).toBeGreaterThan(Date.now() + 6 * DAY);
  });

  it.each([
    ['a wrong password', 'demo@fenmor.local', 'not-the-password'],
    ['an unknown address', 'nobody@fenmor.local', TEST_PASSWORD],
    ['a wrong password of an unverified account', 'unverified@fenmor.local', 'not-the-password'],
  ])('answers %s with the same 401', async (_case, email, password) => {
    const res = await signIn(service, email, password);
    expect(res.status).toBe(401);
    expect(await res.json()).toEqual({ message: 'Invalid email or password.' });
    expect(res.headers.get('set-auth-token')).toBeNull();
  });

  it('refuses an unverified address with its code once the password is right', async () => {
    const res = await signIn(service, 'unverified@fenmor.local');
    expect(res.status).toBe(403);
    expect(await res.json()).toEqual({
      message: 'Email not verified.',
      code: 'EMAIL_NOT_VERIFIED',
    });
    expect(res.headers.get('set-auth-token')).toBeNull();
  });

  it.each([
    ['no token', undefined],
    ['an unknown token', 'made-up-token'],
  ])('answers the session check with no user for %s', async (_case, token) => {
    const res = await getSession(service, token);
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({ user: null, session: null });
    expect(res.headers.get('set-auth-token')).toBeNull();
  });

  it('ends the session on sign-out', async () => {
    const token = await sessionOf(service, 'member@fenmor.local');
    const other = await sessionOf(service, 'member@fenmor.local');
    const res = await fetch(`${service.url}/api/auth/sign-out`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}` },
    });
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({});

    expect(await (await getSession(service, token)).json()).toEqual({ user: null, session: null });
    const household = await fetch(`${service.url}/api/household`, {
      headers: { authorization: `Bearer ${token}` },
    });
    expect(household.status).toBe(401);
    // Only that session ended.
    expect(
      ((await (await getSession(service, other)).json()) as { user: { email: string } }).user.email,
    ).toBe('member@fenmor.local');
    // Signing out without a session is not an error either.
    expect((await fetch(`${service.url}/api/auth/sign-out`, { method: 'POST' })).status).toBe(200);
  });
});

describe('two-step sign-in', () => {
  it('asks for a second step and accepts the authenticator code once', async () => {
    const { service, clock, secret } = await freshService();
    const pending = await startTwoStep(service);

    const wrong = await verify(
      service,
      'totp',
      pending,
      totpCode(secret, clock.now() - 5 * MINUTE),
    );
    expect(wrong.status).toBe(401);
    expect(await wrong.json()).toEqual({
      message: 'Invalid verification code.',
      code: 'INVALID_CODE',
    });

    const code = totpCode(secret, clock.now());
    const right = await verify(service, 'totp', pending, ` ${code} `);
    expect(right.status).toBe(200);
    const token = right.headers.get('set-auth-token')!;
    expect(right.headers.get('set-cookie')).toBeNull();
    expect(((await right.json()) as { user: { email: string } }).user.email).toBe(ADMIN);
    const session = (await (await getSession(service, token)).json()) as {
      user: { email: string; twoFactorEnabled: boolean };
    };
    expect(session.user).toMatchObject({ email: ADMIN, twoFactorEnabled: true });

    // The pending sign-in is used up, and the same code does not open a second one.
    expect((await verify(service, 'totp', pending, code)).status).toBe(401);
    expect((await verify(service, 'totp', await startTwoStep(service), code)).status).toBe(401);
    // A code of the next time step is accepted (an authenticator whose clock runs ahead).
    clock.advance(30_000);
    expect(
      (
        await verify(
          service,
          'totp',
          await startTwoStep(service),
          totpCode(secret, clock.now() + 30_000),
        )
      ).status,
    ).toBe(200);
  });

  it.each([
    ['no pending token', null],
    ['an unknown pending token', 'made-up-token'],
  ])('refuses the second step with %s', async (_case, pending) => {
    const { service, clock, secret } = await freshService();
    const res = await verify(service, 'totp', pending, totpCode(secret, clock.now()));
    expect(res.status).toBe(401);
    expect(await res.json()).toEqual({
      message: 'Your sign-in has expired. Sign in again.',
      code: 'TWO_FACTOR_EXPIRED',
    });
  });

  it('lets the second step wait 10 minutes, no longer', async () => {
    const { service, clock, secret } = await freshService();
    const early = await startTwoStep(service);
    const late = await startTwoStep(service);
    clock.advance(10 * MINUTE - 1000);
    expect((await verify(service, 'totp', early, totpCode(secret, clock.now()))).status).toBe(200);
    clock.advance(2000);
    const res = await verify(service, 'totp', late, totpCode(secret, clock.now()));
    expect(res.status).toBe(401);
    expect(((await res.json()) as { code: string }).code).toBe('TWO_FACTOR_EXPIRED');
  });

  it('accepts each backup code once', async () => {
    const { service, backupCodes } = await freshService();
    const [first, second] = backupCodes as [string, string];
    const use = async (code: string) =>
      verify(service, 'backup-code', await startTwoStep(service), code);

    const ok = await use(first.toUpperCase().replace('-', ' - '));
    expect(ok.status).toBe(200);
    expect(ok.headers.get('set-auth-token')).toBeTruthy();

    const again = await use(first);
    expect(again.status).toBe(401);
    expect(await again.json()).toEqual({ message: 'Invalid backup code.', code: 'INVALID_CODE' });
    expect((await use('')).status).toBe(401);
    expect((await use(second)).status).toBe(200);
  });

  it('voids the pending sign-in after five wrong codes and locks the account for a while', async () => {
    const { service, clock, secret } = await freshService();
    const pending = await startTwoStep(service);
    for (let i = 0; i < 4; i++)
      expect((await verify(service, 'backup-code', pending, 'wrong-code')).status).toBe(401);
    const fifth = await verify(service, 'totp', pending, '000000');
    expect(fifth.status).toBe(429);
    expect(await fifth.json()).toEqual({
      message: 'Too many attempts. Try again in 30 seconds.',
      code: 'TOO_MANY_ATTEMPTS',
    });

    // Even the right code no longer works with that token, and signing in waits for the lockout.
    expect((await verify(service, 'totp', pending, totpCode(secret, clock.now()))).status).toBe(
      401,
    );
    clock.advance(10_000);
    const locked = await signIn(service, ADMIN);
    expect(locked.status).toBe(429);
    expect(await locked.json()).toMatchObject({
      message: 'Too many attempts. Try again in 20 seconds.',
    });
    clock.advance(20_000);
    expect(
      (await verify(service, 'totp', await startTwoStep(service), totpCode(secret, clock.now())))
        .status,
    ).toBe(200);
  });

  it('counts wrong codes across pending sign-ins: a right password does not reset them, a right code does', async () => {
    const { service, clock, secret } = await freshService();
    const wrongCodes = async (count: number, kind: 'totp' | 'backup-code' = 'totp') => {
      const pending = await startTwoStep(service);
      const statuses: number[] = [];
      for (let i = 0; i < count; i++)
        statuses.push((await verify(service, kind, pending, kind === 'totp' ? '000000' : 'wrong-code')).status);
      return statuses;
    };
    expect(await wrongCodes(2)).toEqual([401, 401]);
    expect(await wrongCodes(2, 'backup-code')).toEqual([401, 401]);
    // The fifth wrong code, on a third pending sign-in, locks the account.
    expect(await wrongCodes(1)).toEqual([429]);
    expect((await signIn(service, ADMIN)).status).toBe(429);

    clock.advance(30_000);
    expect(await wrongCodes(4)).toEqual([401, 401, 401, 401]);
    expect((await verify(service, 'totp', await startTwoStep(service), totpCode(secret, clock.now()))).status).toBe(200);
    // The right code forgot the wrong ones.
    expect(await wrongCodes(4)).toEqual([401, 401, 401, 401]);
  });

  it('skips the second step on a trusted device for 30 days', async () => {
    const { service, clock, secret } = await freshService();
    const res = await verify(
      service,
      'totp',
      await startTwoStep(service),
      totpCode(secret, clock.now()),
      true,
    );
    expect(res.status).toBe(200);
    const setCookie = res.headers.getSetCookie();
    expect(setCookie).toHaveLength(1);
    const [pair, ...attributes] = setCookie[0]!.split('; ');
    expect(pair).toMatch(/^fenmor_trusted_device=[\w-]{43}$/);
    expect(attributes).toEqual(
      expect.arrayContaining([
        'Path=/api/auth',
        `Max-Age=${30 * 24 * 60 * 60}`,
        'SameSite=Lax',
        'HttpOnly',
      ]),
    );
    const cookie = { cookie: `other=1; ${pair}` };

    clock.advance(30 * DAY - MINUTE);
    const trusted = await signIn(service, ADMIN, TEST_PASSWORD, cookie);
    expect(trusted.status).toBe(200);
    expect(await trusted.json()).toMatchObject({
      twoFactorRedirect: false,
      user: { email: ADMIN },
    });
    expect(trusted.headers.get('set-auth-token')).toBeTruthy();

    // Without the cookie, or with one that is not known, the second step is asked.
    await startTwoStep(service, { cookie: 'fenmor_trusted_device=made-up' });
    await startTwoStep(service);

    clock.advance(2 * MINUTE);
    await startTwoStep(service, cookie);
  });
});

describe('session lifetime', () => {
  it('renews a session in use past half its week, and ends an idle one', async () => {
    const { service, clock } = await freshService();
    const token = await sessionOf(service, 'demo@fenmor.local');
    const expiresAt = async () => {
      const body = (await (await getSession(service, token)).json()) as {
        session: { expiresAt: string } | null;
      };
      return body.session && Date.parse(body.session.expiresAt);
    };
    const first = await expiresAt();
    expect(first).toBe(clock.now() + 7 * DAY);
    clock.advance(3 * DAY);
    expect(await expiresAt()).toBe(first);
    clock.advance(DAY);
    expect(await expiresAt()).toBe(clock.now() + 7 * DAY);
    clock.advance(7 * DAY + 1000);
    expect(await expiresAt()).toBeNull();
  });
});

describe('failed sign-in limits', () => {
  it('locks an account out after five failures, doubling the wait', async () => {
    const { service, clock } = await freshService();
    const failFiveTimes = async () => {
      const statuses: number[] = [];
      for (let i = 0; i < 5; i++)
        statuses.push((await signIn(service, 'demo@fenmor.local', 'wrong-password')).status);
      return statuses;
    };
    expect(await failFiveTimes()).toEqual([401, 401, 401, 401, 429]);

    // The right password waits too; other accounts do not.
    const locked = await signIn(service, 'DEMO@fenmor.local');
    expect(locked.status).toBe(429);
    expect(locked.headers.get('retry-after')).toBe('30');
    expect(await locked.json()).toEqual({
      message: 'Too many attempts. Try again in 30 seconds.',
      code: 'TOO_MANY_ATTEMPTS',
    });
    expect((await signIn(service, 'member@fenmor.local')).status).toBe(200);

    clock.advance(30_000);
    expect(await failFiveTimes()).toEqual([401, 401, 401, 401, 429]);
    const second = await signIn(service, 'demo@fenmor.local');
    expect(await second.json()).toMatchObject({
      message: 'Too many attempts. Try again in 60 seconds.',
    });
    clock.advance(60_000);
    expect((await signIn(service, 'demo@fenmor.local')).status).toBe(200);
  });

  // Some two dozen password checks at once: a busy machine needs the room.
  it('holds up a flood of made-up addresses, even at once, without holding up any account', { timeout: 120_000 }, async () => {
    const { service } = await freshService();
    const answers = await Promise.all(
      Array.from({ length: 25 }, (_, i) =>
        signIn(service, `nobody${i}@fenmor.local`, 'wrong-password'),
      ),
    );
    // Twenty are checked: nineteen plain failures and the one that reached the limit. The
    // five beyond the limit are refused without a check.
    const statuses = answers.map((res) => res.status);
    expect(statuses.filter((status) => status === 401)).toHaveLength(19);
    expect(statuses.filter((status) => status === 429)).toHaveLength(6);
    expect((await signIn(service, 'nobody-else@fenmor.local', 'wrong-password')).status).toBe(429);

    // Accounts answer as always: the right password signs in, a wrong one is a plain failure.
    expect((await signIn(service, 'member@fenmor.local')).status).toBe(200);
    expect((await signIn(service, 'demo@fenmor.local', 'wrong-password')).status).toBe(401);
  });
});
