import { afterEach, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../src/auth/users.js';
import { getSession, postJson, sessionOf, signIn, testClock, totpCode } from '../support/auth-helpers.js';
import { TEST_PASSWORD, startService, type RunningService } from '../support/helpers.js';

const started: RunningService[] = [];
afterEach(async () => {
  await Promise.all(started.splice(0).map((service) => service.close()));
});

async function freshService(clock = testClock()) {
  const service = await startService({ now: clock.now });
  started.push(service);
  return service;
}

const bearer = (token: string) => ({ authorization: `Bearer ${token}` });

async function sessionUser(service: RunningService, token: string) {
  const body = (await (await getSession(service, token)).json()) as {
    user: { name: string; twoFactorEnabled: boolean } | null;
  };
  return body.user;
}

describe('display name', () => {
  it('saves the trimmed name and refuses an empty or unsafe one', async () => {
    const service = await freshService();
    const token = await sessionOf(service, 'member@fenmor.local');
    const saved = await postJson(service, '/api/auth/update-user', { name: '  Milo M.  ' }, bearer(token));
    expect(saved.status).toBe(200);
    expect(await saved.json()).toEqual({ status: true });
    expect((await sessionUser(service, token))?.name).toBe('Milo M.');

    for (const [name, message] of [
      ['   ', 'Name cannot be empty.'],
      ['Milo\u0000', 'Name cannot contain control or formatting characters.'],
      ['Milo\u202e', 'Name cannot contain control or formatting characters.'],
      ['x'.repeat(101), 'Name can be at most 100 characters long.'],
    ]) {
      const res = await postJson(service, '/api/auth/update-user', { name }, bearer(token));
      expect(res.status).toBe(400);
      expect(await res.json()).toEqual({ message });
    }
    expect((await sessionUser(service, token))?.name).toBe('Milo M.');
    expect((await postJson(service, '/api/auth/update-user', { name: 'Nobody' })).status).toBe(401);
  });
});

describe('password change', () => {
  const change = (service: RunningService, token: string, currentPassword: string, newPassword: string) =>
    postJson(
      service,
      '/api/auth/change-password',
      { currentPassword, newPassword, revokeOtherSessions: true },
      bearer(token),
    );

  it('signs out the other sessions, keeps this one and replaces the password', async () => {
    const service = await freshService();
    const here = await sessionOf(service, 'member@fenmor.local');
    const elsewhere = await sessionOf(service, 'member@fenmor.local');
    const otherUser = await sessionOf(service, 'demo@fenmor.local');

    const res = await change(service, here, TEST_PASSWORD, 'a brand new passphrase');
    expect(res.status).toBe(200);
    expect(await sessionUser(service, here)).not.toBeNull();
    expect(await sessionUser(service, elsewhere)).toBeNull();
    expect(await sessionUser(service, otherUser)).not.toBeNull();
    expect((await signIn(service, 'member@fenmor.local')).status).toBe(401);
    expect((await signIn(service, 'member@fenmor.local', 'a brand new passphrase')).status).toBe(200);
  });

  it('changes nothing for a wrong current password or a short new one', async () => {
    const service = await freshService();
    const here = await sessionOf(service, 'member@fenmor.local');
    const elsewhere = await sessionOf(service, 'member@fenmor.local');
    const cases: Array<[string, string, number, string]> = [
      ['not-the-password', 'a brand new passphrase', 400, 'Incorrect password.'],
      [TEST_PASSWORD, 'short', 400, 'Password must be at least 10 characters long.'],
    ];
    for (const [current, next, status, message] of cases) {
      const res = await change(service, here, current, next);
      expect(res.status).toBe(status);
      expect(((await res.json()) as { message: string }).message).toBe(message);
    }
    expect(await sessionUser(service, elsewhere)).not.toBeNull();
    expect((await signIn(service, 'member@fenmor.local')).status).toBe(200);
  });

  it('locks out guessing of the current password', async () => {
    const service = await freshService();
    const token = await sessionOf(service, 'member@fenmor.local');
    const statuses: number[] = [];
    for (let i = 0; i < 6; i++) statuses.push((await change(service, token, `guess number ${i}`, 'a brand new passphrase')).status);
    expect(statuses).toEqual([400, 400, 400, 400, 429, 429]);
    // Even the right password waits until the lockout ends.
    expect((await change(service, token, TEST_PASSWORD, 'a brand new passphrase')).status).toBe(429);
  });
});

describe('two-step sign-in setup', () => {
  interface Setup {
    totpURI: string;
    backupCodes: string[];
  }

  it('turns on with a code of the new key, then asks for a code or a backup code at sign-in', async () => {
    const clock = testClock();
    const service = await freshService(clock);
    const email = 'member@fenmor.local';
    const token = await sessionOf(service, email);

    const wrong = await postJson(service, '/api/auth/two-factor/enable', { password: 'nope' }, bearer(token));
    expect(wrong.status).toBe(400);
    expect(await wrong.json()).toEqual({ message: 'Incorrect password.', code: 'INVALID_PASSWORD' });

    const started = await postJson(service, '/api/auth/two-factor/enable', { password: TEST_PASSWORD }, bearer(token));
    expect(started.status).toBe(200);
    const setup = (await started.json()) as Setup;
    const uri = new URL(setup.totpURI);
    expect(uri.protocol).toBe('otpauth:');
    expect(uri.searchParams.get('issuer')).toBe('Fenmor');
    const secret = uri.searchParams.get('secret')!;
    expect(secret).toMatch(/^[A-Z2-7]{32}$/);
    expect(setup.backupCodes).toHaveLength(10);
    expect(new Set(setup.backupCodes).size).toBe(10);

    // Until its first code, the key does nothing: sign-in still has one step.
    expect(await sessionUser(service, token)).toMatchObject({ twoFactorEnabled: false });
    const badCode = await postJson(service, '/api/auth/two-factor/verify-totp', { code: '000000' }, bearer(token));
    expect(badCode.status).toBe(400);
    expect(await badCode.json()).toEqual({ message: 'Invalid verification code.', code: 'INVALID_CODE' });

    const code = totpCode(secret, clock.now());
    const verified = await postJson(service, '/api/auth/two-factor/verify-totp', { code: ` ${code} ` }, bearer(token));
    expect(verified.status).toBe(200);
    expect(verified.headers.get('set-auth-token')).toBeNull();
    expect(await sessionUser(service, token)).toMatchObject({ twoFactorEnabled: true });

    // Codes are kept only as hashes.
    const userId = findUserByEmail(service.app.db, email)!.id;
    const stored = service.app.db
      .prepare('SELECT code_hash FROM two_factor_backup_codes WHERE user_id = ?')
      .pluck()
      .all(userId) as string[];
    expect(stored).toHaveLength(10);
    for (const code of setup.backupCodes) expect(stored.join(' ')).not.toContain(code);

    // The code that confirmed the setup cannot sign in; the next time step's code can.
    const pending = async () => {
      const res = await signIn(service, email);
      expect(await res.json()).toEqual({ twoFactorRedirect: true });
      return res.headers.get('set-two-factor-token')!;
    };
    const second = (kind: string, pendingToken: string, value: string) =>
      postJson(service, `/api/auth/two-factor/verify-${kind}`, { code: value }, { 'x-two-factor-token': pendingToken });
    expect((await second('totp', await pending(), code)).status).toBe(401);
    clock.advance(30_000);
    expect((await second('totp', await pending(), totpCode(secret, clock.now()))).status).toBe(200);

    // A backup code works once.
    expect((await second('backup-code', await pending(), setup.backupCodes[3]!)).status).toBe(200);
    expect((await second('backup-code', await pending(), setup.backupCodes[3]!)).status).toBe(401);

    const already = await postJson(service, '/api/auth/two-factor/enable', { password: TEST_PASSWORD }, bearer(token));
    expect(already.status).toBe(400);
  });

  it('turns off with the password: sign-in is one step again and the backup codes are gone', async () => {
    const clock = testClock();
    const service = await freshService(clock);
    const email = 'member@fenmor.local';
    const token = await sessionOf(service, email);
    const setup = (await (
      await postJson(service, '/api/auth/two-factor/enable', { password: TEST_PASSWORD }, bearer(token))
    ).json()) as Setup;
    const secret = new URL(setup.totpURI).searchParams.get('secret')!;
    await postJson(service, '/api/auth/two-factor/verify-totp', { code: totpCode(secret, clock.now()) }, bearer(token));

    expect((await postJson(service, '/api/auth/two-factor/disable', { password: 'nope' }, bearer(token))).status).toBe(400);
    expect(await sessionUser(service, token)).toMatchObject({ twoFactorEnabled: true });
    const off = await postJson(service, '/api/auth/two-factor/disable', { password: TEST_PASSWORD }, bearer(token));
    expect(off.status).toBe(200);
    expect(await sessionUser(service, token)).toMatchObject({ twoFactorEnabled: false });
    const res = await signIn(service, email);
    expect(res.headers.get('set-auth-token')).toBeTruthy();
    const userId = findUserByEmail(service.app.db, email)!.id;
    expect(
      service.app.db.prepare('SELECT COUNT(*) FROM two_factor_backup_codes WHERE user_id = ?').pluck().get(userId),
    ).toBe(0);
  });

  it('answers a signed-in code with no setup waiting as an expired sign-in', async () => {
    const service = await freshService();
    const token = await sessionOf(service, 'member@fenmor.local');
    const res = await postJson(service, '/api/auth/two-factor/verify-totp', { code: '123456' }, bearer(token));
    expect(res.status).toBe(401);
    expect(((await res.json()) as { code: string }).code).toBe('TWO_FACTOR_EXPIRED');
  });
});
