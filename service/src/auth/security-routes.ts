import type { FastifyPluginAsync, FastifyReply } from 'fastify';
import type { Db } from '../platform/db.js';
import { HttpError } from '../platform/errors.js';
import { ACCOUNT_POLICY, AttemptLimiter, sendTooManyAttempts } from '../platform/limiter.js';
import { checkPassword } from './account-routes.js';
import { deleteAccountTokens } from './account-tokens.js';
import { hashPassword, verifyPassword } from './passwords.js';
import { hashToken, requireUser, type SignedIn } from './sessions.js';
import {
  changePasswordBody,
  okAnswer,
  passwordBody,
  twoFactorSetupAnswer,
  updateUserBody,
  type TwoFactorSetupAnswer,
} from './schemas.js';
import { deleteTrustedDevices, deleteUserPendingTwoFactor, disableTwoFactor, startTwoFactorSetup } from './two-factor.js';
import { freeText } from '../platform/text.js';

/** Longest display name, in characters. */
export const MAX_NAME_LENGTH = 100;

function passwordHashOf(db: Db, userId: string): string {
  const row = db.prepare('SELECT password_hash FROM users WHERE id = ?').get(userId) as
    | { password_hash: string }
    | undefined;
  if (!row) throw new HttpError(401, 'Not signed in.');
  return row.password_hash;
}

/** Staff viewing someone's account may look but not change how that person signs in. */
function requireOwnSession(signedIn: SignedIn): void {
  if (signedIn.session.impersonatedBy)
    throw new HttpError(403, 'This cannot be changed while viewing another account.');
}

/**
 * The signed-in user's own settings under /api/auth: display name, password, and turning
 * two-step sign-in on (confirmed by the first code at /api/auth/two-factor/verify-totp) and off.
 */
const security: FastifyPluginAsync = async (app) => {
  const { db } = app;
  /** Wrong current passwords per account, across every settings call that asks for it. */
  const passwords = new AttemptLimiter(ACCOUNT_POLICY);

  /**
   * Checks the user's current password, counting wrong ones; answers false after it has sent a
   * 429 (the caller then returns the reply).
   */
  async function confirmPassword(reply: FastifyReply, userId: string, password: string): Promise<boolean> {
    const key = `password:${userId}`;
    const wait = passwords.retryAfterMs(key, app.now());
    if (wait > 0) {
      sendTooManyAttempts(reply, wait);
      return false;
    }
    passwords.begin(key);
    let lockout = 0;
    let ok = false;
    try {
      ok = await verifyPassword(password, passwordHashOf(db, userId));
      if (!ok) lockout = passwords.fail(key, app.now());
    } finally {
      passwords.end(key);
    }
    if (ok) {
      passwords.clear(key);
      return true;
    }
    if (lockout > 0) {
      sendTooManyAttempts(reply, lockout);
      return false;
    }
    throw new HttpError(400, 'Incorrect password.', 'INVALID_PASSWORD');
  }

  app.post<{ Body: { name: string } }>(
    '/api/auth/update-user',
    { schema: { body: updateUserBody, response: { 200: okAnswer } } },
    async (request) => {
      const { user } = requireUser(request);
      const name = freeText(request.body.name, { label: 'Name', max: MAX_NAME_LENGTH, required: 'Name cannot be empty.' });
      db.prepare('UPDATE users SET name = ?, updated_at = ? WHERE id = ?').run(
        name,
        new Date(app.now()).toISOString(),
        user.id,
      );
      return { status: true };
    },
  );

  app.post<{ Body: { currentPassword: string; newPassword: string; revokeOtherSessions: boolean } }>(
    '/api/auth/change-password',
    { schema: { body: changePasswordBody, response: { 200: okAnswer } } },
    async (request, reply) => {
      const signedIn = requireUser(request);
      requireOwnSession(signedIn);
      const { currentPassword, newPassword } = request.body;
      checkPassword(newPassword);
      if (!(await confirmPassword(reply, signedIn.user.id, currentPassword))) return reply;
      const hash = await hashPassword(newPassword);
      const userId = signedIn.user.id;
      // Whoever knew the old password is signed out everywhere but here, whatever the caller
      // asked: a password change is how a person locks out someone who has it.
      db.transaction(() => {
        db.prepare('UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?').run(
          hash,
          new Date(app.now()).toISOString(),
          userId,
        );
        db.prepare('DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?').run(
          userId,
          hashToken(request.sessionToken!),
        );
        deleteUserPendingTwoFactor(db, userId);
        deleteTrustedDevices(db, userId);
        deleteAccountTokens(db, userId, 'reset-password');
      })();
      return { status: true };
    },
  );

  app.post<{ Body: { password: string } }>(
    '/api/auth/two-factor/enable',
    { schema: { body: passwordBody, response: { 200: twoFactorSetupAnswer } } },
    async (request, reply): Promise<TwoFactorSetupAnswer | FastifyReply> => {
      const signedIn = requireUser(request);
      requireOwnSession(signedIn);
      if (!(await confirmPassword(reply, signedIn.user.id, request.body.password))) return reply;
      if (signedIn.user.twoFactorEnabled)
        throw new HttpError(400, 'Two-factor authentication is already on.');
      return startTwoFactorSetup(db, signedIn.user, app.now());
    },
  );

  app.post<{ Body: { password: string } }>(
    '/api/auth/two-factor/disable',
    { schema: { body: passwordBody, response: { 200: okAnswer } } },
    async (request, reply) => {
      const signedIn = requireUser(request);
      requireOwnSession(signedIn);
      if (!(await confirmPassword(reply, signedIn.user.id, request.body.password))) return reply;
      disableTwoFactor(db, signedIn.user.id, app.now());
      return { status: true };
    },
  );
};

export default security;
