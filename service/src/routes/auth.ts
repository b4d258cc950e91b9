import type { FastifyPluginAsync, FastifyReply, FastifyRequest } from 'fastify';
import { parseCookies, serializeCookie } from '../cookies.js';
import { HttpError } from '../errors.js';
import { AttemptLimiter, tooManyAttemptsMessage } from '../limiter.js';
import { hashPassword, verifyPassword } from '../passwords.js';
import {
  SESSION_TTL_MS,
  createSession,
  deleteSession,
  extendSession,
  lookupSession,
} from '../sessions.js';
import {
  TRUSTED_DEVICE_TTL_MS,
  createPendingTwoFactor,
  deletePendingTwoFactor,
  failPendingTwoFactor,
  findPendingTwoFactor,
  isTrustedDevice,
  trustDevice,
  useBackupCode,
  verifyTotp,
} from '../two-factor.js';
import {
  findUserById,
  findUserWithPasswordByEmail,
  toSessionUser,
  type UserRecord,
} from '../users.js';

/**
 * Cookie that lets a browser skip the second sign-in step for 30 days. The client never reads
 * it (HttpOnly); it goes only to the sign-in endpoints (Path). SameSite=None would need
 * Secure, which a service on plain http://127.0.0.1 cannot set, so it is Lax: browsers keep
 * and send it when the page and the service are the same site (the same scheme and host), and
 * drop it otherwise, in which case the second step is simply asked again.
 */
export const TRUSTED_DEVICE_COOKIE = 'fenmor_trusted_device';
const TRUSTED_DEVICE_COOKIE_PATH = '/api/auth';

const INVALID_CREDENTIALS = 'Invalid email or password.';

/** Failed sign-ins per account: 5, then 30 s locked, doubling up to 15 minutes. */
const ACCOUNT_POLICY = {
  maxFailures: 5,
  firstLockoutMs: 30_000,
  maxLockoutMs: 15 * 60_000,
  forgetAfterMs: 15 * 60_000,
};
/** Failed sign-ins per client address; higher, as one address may serve several people. */
const ADDRESS_POLICY = { ...ACCOUNT_POLICY, maxFailures: 20 };

const accountKey = (email: string) => `account:${email.trim().toLowerCase()}`;
const addressKey = (request: FastifyRequest) => `address:${request.ip}`;

/** Compared against when the e-mail address is unknown, so both failures take as long. */
let decoyHash: Promise<string> | null = null;

function tooManyAttempts(reply: FastifyReply, retryAfterMs: number) {
  return reply
    .code(429)
    .header('retry-after', String(Math.max(1, Math.ceil(retryAfterMs / 1000))))
    .send({ message: tooManyAttemptsMessage(retryAfterMs), code: 'TOO_MANY_ATTEMPTS' });
}

const signInBody = {
  type: 'object',
  required: ['email', 'password'],
  additionalProperties: false,
  properties: {
    email: { type: 'string', maxLength: 320 },
    password: { type: 'string', maxLength: 1024 },
  },
} as const;

const codeBody = {
  type: 'object',
  required: ['code'],
  additionalProperties: false,
  properties: {
    code: { type: 'string', maxLength: 64 },
    trustDevice: { type: 'boolean', default: false },
  },
} as const;

const auth: FastifyPluginAsync = async (app) => {
  const accounts = new AttemptLimiter(ACCOUNT_POLICY);
  const addresses = new AttemptLimiter(ADDRESS_POLICY);

  /** Starts a session and hands its token to the client. */
  function signIn(reply: FastifyReply, user: UserRecord) {
    const { token } = createSession(app.db, user.id, { now: app.now() });
    reply.header('set-auth-token', token);
    return { twoFactorRedirect: false, user: toSessionUser(user) };
  }

  app.post<{ Body: { email: string; password: string } }>(
    '/api/auth/sign-in/email',
    { schema: { body: signInBody } },
    async (request, reply) => {
      const now = app.now();
      const { email, password } = request.body;
      const keys = { account: accountKey(email), address: addressKey(request) };
      const wait = Math.max(
        accounts.retryAfterMs(keys.account, now),
        addresses.retryAfterMs(keys.address, now),
      );
      if (wait > 0) return tooManyAttempts(reply, wait);

      const user = findUserWithPasswordByEmail(app.db, email);
      decoyHash ??= hashPassword('decoy password that matches no account');
      // The attempt counts against the limits while its password is checked.
      accounts.begin(keys.account);
      addresses.begin(keys.address);
      let passwordOk = false;
      let lockout = 0;
      try {
        passwordOk = await verifyPassword(password, user?.passwordHash ?? (await decoyHash));
        if (!user || !passwordOk) {
          lockout = Math.max(
            accounts.fail(keys.account, app.now()),
            addresses.fail(keys.address, app.now()),
          );
        }
      } finally {
        accounts.end(keys.account);
        addresses.end(keys.address);
      }
      if (!user || !passwordOk) {
        if (lockout > 0) return tooManyAttempts(reply, lockout);
        throw new HttpError(401, INVALID_CREDENTIALS);
      }
      accounts.clear(keys.account);
      if (!user.emailVerified)
        throw new HttpError(403, 'Email not verified.', 'EMAIL_NOT_VERIFIED');

      if (user.twoFactorEnabled) {
        const trusted = parseCookies(request.headers.cookie).get(TRUSTED_DEVICE_COOKIE);
        if (!isTrustedDevice(app.db, trusted, user.id, app.now())) {
          reply.header('set-two-factor-token', createPendingTwoFactor(app.db, user.id, app.now()));
          return { twoFactorRedirect: true };
        }
      }
      return signIn(reply, user);
    },
  );

  /** The second step: `check` tells whether the code is right for the user (and uses it up). */
  function secondStep(
    path: string,
    wrongCodeMessage: string,
    check: (userId: string, code: string, now: number) => boolean,
  ) {
    app.post<{ Body: { code: string; trustDevice: boolean } }>(
      path,
      { schema: { body: codeBody } },
      async (request, reply) => {
        const now = app.now();
        const pendingToken = request.twoFactorToken;
        const pending = findPendingTwoFactor(app.db, pendingToken, now);
        const user = pending && findUserById(app.db, pending.userId);
        if (!pendingToken || !pending || !user) {
          throw new HttpError(
            401,
            'Your sign-in has expired. Sign in again.',
            'TWO_FACTOR_EXPIRED',
          );
        }
        const key = accountKey(user.email);
        const wait = accounts.retryAfterMs(key, now);
        if (wait > 0) return tooManyAttempts(reply, wait);

        if (!check(user.id, request.body.code.trim(), now)) {
          // The last wrong code voids the pending sign-in and locks the account for a while.
          if (failPendingTwoFactor(app.db, pendingToken))
            return tooManyAttempts(reply, accounts.lock(key, now));
          throw new HttpError(401, wrongCodeMessage, 'INVALID_CODE');
        }
        deletePendingTwoFactor(app.db, pendingToken);
        if (request.body.trustDevice) {
          const device = trustDevice(app.db, user.id, now);
          reply.header(
            'set-cookie',
            serializeCookie(TRUSTED_DEVICE_COOKIE, device.token, {
              path: TRUSTED_DEVICE_COOKIE_PATH,
              maxAgeSeconds: TRUSTED_DEVICE_TTL_MS / 1000,
              expires: device.expiresAt,
              httpOnly: true,
              sameSite: 'Lax',
            }),
          );
        }
        return signIn(reply, user);
      },
    );
  }

  secondStep(
    '/api/auth/two-factor/verify-totp',
    'Invalid verification code.',
    (userId, code, now) => verifyTotp(app.db, userId, code, now),
  );
  secondStep(
    '/api/auth/two-factor/verify-backup-code',
    'Invalid backup code.',
    (userId, code, now) => useBackupCode(app.db, userId, code, now),
  );

  app.get('/api/auth/get-session', async (request, reply) => {
    const now = app.now();
    const token = request.sessionToken;
    const signedIn = lookupSession(app.db, token, now);
    if (!token || !signedIn) return { user: null, session: null };

    // A session in use is kept alive: past half its life it gets a full lifetime again.
    // Sessions opened by staff to view an account keep their short, fixed end.
    let { expiresAt } = signedIn.session;
    if (!signedIn.session.impersonatedBy && Date.parse(expiresAt) - now < SESSION_TTL_MS / 2) {
      expiresAt = new Date(now + SESSION_TTL_MS).toISOString();
      extendSession(app.db, token, expiresAt);
    }
    reply.header('set-auth-token', token);
    return {
      user: toSessionUser(signedIn.user),
      session: { impersonatedBy: signedIn.session.impersonatedBy, expiresAt },
    };
  });

  app.post('/api/auth/sign-out', async (request) => {
    if (request.sessionToken) deleteSession(app.db, request.sessionToken);
    return {};
  });
};

export default auth;
