import { describe, expect, it } from 'vitest';
import {
  getSession,
  linkIn,
  postJson,
  readOutbox,
  signIn,
  testClock,
  totpCode,
} from '../support/auth-helpers.js';
import { TEST_PASSWORD, startService } from '../support/helpers.js';

describe('sign-in log', () => {
  it('names the outbox e-mails but writes no password, code or token', async () => {
    const lines: string[] = [];
    const clock = testClock();
    const service = await startService({
      logLevel: 'info',
      logStream: { write: (line) => void lines.push(line) },
      now: clock.now,
    });
    const { demoTotpSecret, demoBackupCodes, demoInviteCode } = service.app.serviceConfig;
    const secrets: string[] = [TEST_PASSWORD, demoInviteCode, demoBackupCodes[0]!];
    const codes: string[] = [];
    try {
      // Every header that carries a secret, and every body that does.
      const twoStep = async () => {
        const res = await signIn(service, 'admin@fenmor.local');
        const pending = res.headers.get('set-two-factor-token')!;
        secrets.push(pending);
        return pending;
      };
      const code = totpCode(demoTotpSecret, clock.now());
      codes.push(code);
      const totp = await postJson(
        service,
        '/api/auth/two-factor/verify-totp',
        { code, trustDevice: true },
        { 'x-two-factor-token': await twoStep() },
      );
      secrets.push(
        totp.headers.get('set-auth-token')!,
        totp.headers.getSetCookie()[0]!.split(';')[0]!.split('=')[1]!,
      );
      const backup = await postJson(
        service,
        '/api/auth/two-factor/verify-backup-code',
        { code: demoBackupCodes[0] },
        { 'x-two-factor-token': await twoStep() },
      );
      secrets.push(backup.headers.get('set-auth-token')!);
      await postJson(
        service,
        '/api/auth/two-factor/verify-totp',
        { code: '123456' },
        { 'x-two-factor-token': await twoStep() },
      );
      codes.push('123456');
      await getSession(service, secrets.at(-1));

      const newPassword = 'new account password';
      secrets.push(newPassword);
      await postJson(service, '/api/auth/sign-up/email', {
        name: 'Lou Log',
        email: 'lou@example.com',
        password: newPassword,
        inviteCode: demoInviteCode,
      });
      await postJson(service, '/api/auth/request-password-reset', {
        email: 'lou@example.com',
        redirectTo: '/reset',
      });
      const [reset, verification] = await readOutbox(service);
      const verifyToken = linkIn(verification!).searchParams.get('token')!;
      const resetToken = linkIn(reset!).searchParams.get('token')!;
      secrets.push(verifyToken, resetToken, 'the reset password');
      expect(
        (await fetch(`${service.url}/api/auth/verify-email?token=${verifyToken}`)).status,
      ).toBe(200);
      expect(
        (
          await postJson(service, '/api/auth/reset-password', {
            token: resetToken,
            newPassword: 'the reset password',
          })
        ).status,
      ).toBe(200);
      expect((await signIn(service, 'lou@example.com', 'wrong password for lou')).status).toBe(401);
      secrets.push('wrong password for lou');
    } finally {
      await service.close();
    }

    expect(twoStepStatuses(lines)).toEqual([200, 200, 401]);
    const log = lines.join('');
    for (const secret of secrets) expect(log, 'a secret in the log').not.toContain(secret);
    for (const code of codes) expect(log).not.toMatch(new RegExp(`(?<!\\d)${code}(?!\\d)`));
    const outboxLines = lines
      .map((line) => JSON.parse(line) as { msg: string })
      .filter((entry) => entry.msg.startsWith('outbox:'));
    expect(outboxLines.map((entry) => entry.msg)).toEqual([
      'outbox: verification e-mail for lou@example.com, see /dev/outbox',
      'outbox: password reset e-mail for lou@example.com, see /dev/outbox',
    ]);
  });
});

/** Statuses of the second-step requests, in the order they were answered. */
function twoStepStatuses(lines: string[]): number[] {
  return lines
    .map((line) => JSON.parse(line) as { msg: string; path?: string; status?: number })
    .filter((entry) => entry.msg === 'request' && entry.path?.startsWith('/api/auth/two-factor/'))
    .map((entry) => entry.status!);
}
