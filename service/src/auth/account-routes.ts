import { randomUUID } from 'node:crypto';
import type { FastifyBaseLogger, FastifyInstance, FastifyPluginAsync, FastifyReply, FastifyRequest } from 'fastify';
import { HttpError } from '../platform/errors.js';
import { findUsableInvite, joinHousehold, markInviteUsed } from '../household/invites.js';
import { AttemptLimiter, CLIENT_ADDRESS_POLICY, sendTooManyAttempts, type LimiterPolicy } from '../platform/limiter.js';
import { appLink } from './email-links.js';
import { emailSender } from '../demo/outbox.js';
import { hashPassword } from './passwords.js';
import { deleteUserSessions } from './sessions.js';
import { consumeAccountToken, deleteAccountTokens, findAccountToken, issueAccountToken } from './account-tokens.js';
import { deleteTrustedDevices } from './two-factor.js';
import { findUserByEmail, hasAccounts, looksLikeEmail, type UserRecord } from './users.js';

/** Whether a sign-up needs an invite code now. */
export const signUpStatusSchema = {
  type: 'object',
  required: ['inviteRequired'],
  additionalProperties: false,
  properties: { inviteRequired: { type: 'boolean' } },
} as const;
import { noteMemberJoined } from '../notifications/events.js';

export const MIN_PASSWORD_LENGTH = 10;

const VERIFY_PAGE = '/verify';
const DEFAULT_RESET_PAGE = '/reset';

export function checkPassword(password: string): void {
  if (password.length < MIN_PASSWORD_LENGTH) {
    throw new HttpError(400, `Password must be at least ${MIN_PASSWORD_LENGTH} characters long.`);
  }
}

/**
 * Verification e-mails per address: three, then a minute's wait, doubling up to an hour; forgotten
 * after a quiet hour.
 */
export const VERIFICATION_EMAIL_POLICY: LimiterPolicy = {
  maxFailures: 3,
  firstLockoutMs: 60_000,
  maxLockoutMs: 60 * 60_000,
  forgetAfterMs: 60 * 60_000,
};

/** A link to a page of the client carrying a token. */
function appPage(app: FastifyInstance, page: string, token: string): string {
  const url = appLink(app.serviceConfig.clientOrigin, page, token);
  if (!url) throw new Error(`No link can be built for the page ${page}.`);
  return url.href;
}

/** Sends a new e-mail confirmation link to the account's address. */
export function sendVerificationEmail(
  app: FastifyInstance,
  log: FastifyBaseLogger,
  user: Pick<UserRecord, 'id' | 'name' | 'email'>,
  now: number,
): void {
  const token = issueAccountToken(app.db, user.id, 'verify-email', now);
  emailSender(app.db, app.serviceConfig)(
    log,
    {
      kind: 'verification e-mail',
      to: user.email,
      subject: 'Confirm your email for Fenmor',
      text: [
        `Hi ${user.name},`,
        '',
        'Confirm your email address to finish setting up Fenmor:',
        appPage(app, VERIFY_PAGE, token),
        '',
        'The link works once and expires in 24 hours. If you did not sign up for Fenmor, ignore this email.',
      ].join('\n'),
    },
    now,
  );
}

const account: FastifyPluginAsync = async (app) => {
  const { db } = app;
  const sendEmail = emailSender(db, app.serviceConfig);
  /** Address look-ups per client address: each tells whether an address has an account. */
  const lookups = new AttemptLimiter(CLIENT_ADDRESS_POLICY);
  /** Reset requests per client address: each may send an e-mail. */
  const resetRequests = new AttemptLimiter(CLIENT_ADDRESS_POLICY);
  /** Requests to send a verification e-mail again, per e-mail address (with an account or not). */
  const verificationRequests = new AttemptLimiter(VERIFICATION_EMAIL_POLICY);

  /**
   * Counts a request against `limiter` for `key` (its client address unless given). Once the key
   * has used up its requests, answers 429 for a while and returns true.
   */
  function overLimit(limiter: AttemptLimiter, request: FastifyRequest, reply: FastifyReply, key = `address:${request.ip}`): boolean {
    const now = app.now();
    const wait = limiter.retryAfterMs(key, now);
    if (wait > 0) {
      sendTooManyAttempts(reply, wait);
      return true;
    }
    limiter.fail(key, now);
    return false;
  }


  /** With the demo off, the first account founds its own household and needs no invite. */
  const foundsHousehold = () => !app.serviceConfig.demo && !hasAccounts(db);

  app.get('/api/signup/status', { schema: { response: { 200: signUpStatusSchema } } }, async () => ({
    inviteRequired: !foundsHousehold(),
  }));

  app.post<{ Body: { name: string; email: string; password: string; inviteCode?: string } }>(
    '/api/auth/sign-up/email',
    {
      schema: {
        body: {
          type: 'object',
          required: ['name', 'email', 'password'],
          additionalProperties: false,
          properties: {
            name: { type: 'string', maxLength: 200 },
            email: { type: 'string', maxLength: 320 },
            password: { type: 'string', maxLength: 1024 },
            inviteCode: { type: 'string', maxLength: 100 },
          },
        },
      },
    },
    async (request) => {
      const name = request.body.name.trim();
      const email = request.body.email.trim();
      const { password } = request.body;
      const inviteCode = request.body.inviteCode ?? '';
      if (name === '') throw new HttpError(400, 'Enter your name.');
      if (!looksLikeEmail(email)) throw new HttpError(400, 'Enter a valid email address.');
      checkPassword(password);

      const invalidInvite = () =>
        new HttpError(400, 'That invite code is not valid.', 'INVALID_INVITE');
      const taken = () =>
        new HttpError(422, 'An account with this email already exists.', 'EMAIL_TAKEN');
      if (!foundsHousehold() && !findUsableInvite(db, inviteCode, app.now())) throw invalidInvite();
      if (findUserByEmail(db, email)) throw taken();

      const passwordHash = await hashPassword(password);
      const now = app.now();
      const at = new Date(now).toISOString();
      const userId = randomUUID();
      let joined: string | null = null;
      db.transaction(() => {
        // Checked again: another sign-up may have used the invite or the address meanwhile, or
        // founded the household first.
        const founding = foundsHousehold();
        const invite = founding ? null : findUsableInvite(db, inviteCode, now);
        if (!founding && !invite) throw invalidInvite();
        if (findUserByEmail(db, email)) throw taken();
        db.prepare(
          `INSERT INTO users (id, email, name, password_hash, email_verified, created_at, updated_at)
           VALUES (?, ?, ?, ?, 0, ?, ?)`,
        ).run(userId, email, name, passwordHash, at, at);
        if (founding) {
          const householdId = randomUUID();
          db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, `${name}'s household`, at);
          db.prepare(
            "INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, 'OWNER', ?)",
          ).run(householdId, userId, at);
        } else if (!invite || !markInviteUsed(db, invite.id, userId, now)) {
          throw invalidInvite();
        } else if (invite.kind === 'household' && invite.householdId && invite.role) {
          joinHousehold(db, invite.householdId, userId, invite.role, now);
          joined = invite.householdId;
        }
        sendVerificationEmail(app, request.log, { id: userId, name, email }, now);
      })();
      if (joined !== null) noteMemberJoined(app, joined, userId);
      return {};
    },
  );

  app.get<{ Querystring: { email: string } }>(
    '/api/signup/email-status',
    {
      schema: {
        querystring: {
          type: 'object',
          required: ['email'],
          properties: { email: { type: 'string', maxLength: 320 } },
        },
      },
    },
    async (request, reply) => {
      if (overLimit(lookups, request, reply)) return reply;
      return { taken: findUserByEmail(db, request.query.email) !== null };
    },
  );

  // Answers the same whether or not the address has an account.
  app.post<{ Body: { email: string } }>(
    '/api/auth/send-verification-email',
    {
      schema: {
        body: {
          type: 'object',
          required: ['email'],
          additionalProperties: false,
          properties: { email: { type: 'string', maxLength: 320 } },
        },
      },
    },
    async (request, reply) => {
      const email = request.body.email.trim().toLowerCase();
      if (overLimit(verificationRequests, request, reply, `email:${email}`)) return reply;
      const user = findUserByEmail(db, request.body.email);
      if (user && !user.emailVerified) sendVerificationEmail(app, request.log, user, app.now());
      return {};
    },
  );

  app.get<{ Querystring: { token?: string } }>(
    '/api/auth/verify-email',
    {
      schema: {
        querystring: { type: 'object', properties: { token: { type: 'string', maxLength: 200 } } },
      },
    },
    async (request) => {
      const userId = request.query.token
        ? consumeAccountToken(db, request.query.token, 'verify-email', app.now())
        : null;
      if (!userId)
        throw new HttpError(400, 'That link is not valid or has expired.', 'INVALID_TOKEN');
      db.transaction(() => {
        db.prepare('UPDATE users SET email_verified = 1, updated_at = ? WHERE id = ?').run(
          new Date(app.now()).toISOString(),
          userId,
        );
        deleteAccountTokens(db, userId, 'verify-email');
      })();
      return {};
    },
  );

  // Answers the same whether or not the address has an account.
  app.post<{ Body: { email: string; redirectTo?: string } }>(
    '/api/auth/request-password-reset',
    {
      schema: {
        body: {
          type: 'object',
          required: ['email'],
          additionalProperties: false,
          properties: {
            email: { type: 'string', maxLength: 320 },
            redirectTo: { type: 'string', maxLength: 500 },
          },
        },
      },
    },
    async (request, reply) => {
      const page = request.body.redirectTo ?? DEFAULT_RESET_PAGE;
      if (!appLink(app.serviceConfig.clientOrigin, page, '')) {
        throw new HttpError(400, 'redirectTo must be a page of the app, such as "/reset".');
      }
      if (overLimit(resetRequests, request, reply)) return reply;
      const user = findUserByEmail(db, request.body.email);
      if (!user) return {};
      const now = app.now();
      // The newest link is the only one that works.
      const token = db.transaction(() => {
        deleteAccountTokens(db, user.id, 'reset-password');
        return issueAccountToken(db, user.id, 'reset-password', now);
      })();
      sendEmail(
        request.log,
        {
          kind: 'password reset e-mail',
          to: user.email,
          subject: 'Reset your Fenmor password',
          text: [
            `Hi ${user.name},`,
            '',
            'Choose a new password for your Fenmor account:',
            appPage(app, page, token),
            '',
            'The link works once and expires in 1 hour. If you did not ask for it, ignore this email; your password stays as it is.',
          ].join('\n'),
        },
        now,
      );
      return {};
    },
  );

  app.post<{ Body: { newPassword: string; token: string } }>(
    '/api/auth/reset-password',
    {
      schema: {
        body: {
          type: 'object',
          required: ['newPassword', 'token'],
          additionalProperties: false,
          properties: {
            newPassword: { type: 'string', maxLength: 1024 },
            token: { type: 'string', maxLength: 200 },
          },
        },
      },
    },
    async (request) => {
      const { newPassword, token } = request.body;
      checkPassword(newPassword);
      const invalidToken = () =>
        new HttpError(400, 'That reset link is not valid or has expired.', 'INVALID_TOKEN');
      // The token is checked before the password is hashed: a made-up token costs no hashing.
      if (!findAccountToken(db, token, 'reset-password', app.now())) throw invalidToken();
      const passwordHash = await hashPassword(newPassword);
      const now = app.now();
      db.transaction(() => {
        const userId = consumeAccountToken(db, token, 'reset-password', now);
        if (!userId) throw invalidToken();
        db.prepare('UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?').run(
          passwordHash,
          new Date(now).toISOString(),
          userId,
        );
        // Whoever knew the old password loses every way back in.
        deleteAccountTokens(db, userId, 'reset-password');
        deleteUserSessions(db, userId);
        deleteTrustedDevices(db, userId);
        db.prepare('DELETE FROM pending_two_factor WHERE user_id = ?').run(userId);
      })();
      return {};
    },
  );
};

export default account;
