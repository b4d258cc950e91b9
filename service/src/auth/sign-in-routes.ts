import type { FastifyPluginAsync, FastifyReply, FastifyRequest } from 'fastify';
import { acceptHouseholdInvite } from '../household/invites.js';
import { parseCookies, serializeCookie } from '../platform/cookies.js';
import { HttpError } from '../platform/errors.js';
import { ACCOUNT_POLICY, AttemptLimiter, CLIENT_ADDRESS_POLICY, sendTooManyAttempts } from '../platform/limiter.js';
import { hashPassword, verifyPassword } from './passwords.js';
import { newSessionKind } from './web-session.js';
import {
  SESSION_TTL_MS,
  createSession,
  deleteSession,
  extendSession,
  lookupSession,
  noteActivity,
  type SignedIn,
} from './sessions.js';
import {
  TRUSTED_DEVICE_TTL_MS,
  confirmTwoFactorSetup,
  createPendingTwoFactor,
  deletePendingTwoFactor,
  deleteUserPendingTwoFactor,
  findPendingTwoFactor,
  hasPendingTwoFactorSetup,
  isTrustedDevice,
  trustDevice,
  useBackupCode,
  verifyTotp,
} from './two-factor.js';
import {
  findUserById,
  findUserWithPasswordByEmail,
  toSessionUser,
  type UserRecord,
} from './users.js';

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

/** A banned account signs in nowhere; told only once its password was right. */
function refuseBanned(user: UserRecord): void {
  if (user.banned) throw new HttpError(403, 'This account has been suspended. Contact support.', 'USER_BANNED');
}

const accountKey = (email: string) => `account:${email.trim().toLowerCase()}`;
const addressKey = (request: FastifyRequest) => `address:${request.ip}`;
const codesKey = (userId: string) => `codes:${userId}`;

/** Compared against when the e-mail address is unknown, so both failures take as long. */
let decoyHash: Promise<string> | null = null;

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
  /** Wrong passwords per e-mail address, known or not. */
  const accounts = new AttemptLimiter(ACCOUNT_POLICY);
  /** Wrong sign-ins of addresses with no account, per client address. */
  const unknownAddresses = new AttemptLimiter(CLIENT_ADDRESS_POLICY);
  /**
   * Wrong second-step codes per account, across its pending sign-ins: a right password does not
   * clear them, only a right code.
   */
  const codes = new AttemptLimiter(ACCOUNT_POLICY);

  /**
   * Starts a session and hands its token to the client (the browser build's page: in its cookie).
   * An account in no household first joins the household it was invited to, if any.
   */
  function signIn(request: FastifyRequest, reply: FastifyReply, user: UserRecord) {
    refuseBanned(user);
    acceptHouseholdInvite(app.db, user, app.now());
    const { token } = createSession(app.db, user.id, {
      now: app.now(),
      kind: newSessionKind(request),
      userAgent: request.headers['user-agent'] ?? null,
      ipAddress: request.ip,
    });
    reply.header('set-auth-token', token);
    return { twoFactorRedirect: false, user: toSessionUser(user, app.publicOrigin()) };
  }

  app.post<{ Body: { email: string; password: string } }>(
    '/api/auth/sign-in/email',
    { schema: { body: signInBody } },
    async (request, reply) => {
      const now = app.now();
      const { email, password } = request.body;
      const user = findUserWithPasswordByEmail(app.db, email);
      // An address with no account also counts against the client's address, so a flood of
      // made-up addresses is held up without touching any account.
      const keys = { account: accountKey(email), address: user ? null : addressKey(request) };
      const wait = Math.max(
        accounts.retryAfterMs(keys.account, now),
        keys.address ? unknownAddresses.retryAfterMs(keys.address, now) : 0,
        user?.twoFactorEnabled ? codes.retryAfterMs(codesKey(user.id), now) : 0,
      );
      if (wait > 0) return sendTooManyAttempts(reply, wait);

      decoyHash ??= hashPassword('decoy password that matches no account');
      // The attempt counts against the limits while its password is checked.
      accounts.begin(keys.account);
      if (keys.address) unknownAddresses.begin(keys.address);
      let passwordOk = false;
      let lockout = 0;
      try {
        passwordOk = await verifyPassword(password, user?.passwordHash ?? (await decoyHash));
        if (!user || !passwordOk) {
          lockout = Math.max(
            accounts.fail(keys.account, app.now()),
            keys.address ? unknownAddresses.fail(keys.address, app.now()) : 0,
          );
        }
      } finally {
        accounts.end(keys.account);
        if (keys.address) unknownAddresses.end(keys.address);
      }
      if (!user || !passwordOk) {
        if (lockout > 0) return sendTooManyAttempts(reply, lockout);
        throw new HttpError(401, INVALID_CREDENTIALS);
      }
      accounts.clear(keys.account);
      refuseBanned(user);
      if (!user.emailVerified)
        throw new HttpError(403, 'Email not verified.', 'EMAIL_NOT_VERIFIED');

      if (user.twoFactorEnabled) {
        const trusted = parseCookies(request.headers.cookie).get(TRUSTED_DEVICE_COOKIE);
        if (!isTrustedDevice(app.db, trusted, user.id, app.now())) {
          reply.header('set-two-factor-token', createPendingTwoFactor(app.db, user.id, app.now()));
          return { twoFactorRedirect: true };
        }
      }
      return signIn(request, reply, user);
    },
  );

  /**
   * A signed-in user's first code from a new authenticator key, which turns two-step sign-in on.
   * Wrong codes count against the same limit as those of a sign-in.
   */
  function confirmSetup(reply: FastifyReply, signedIn: SignedIn, code: string) {
    const now = app.now();
    const key = codesKey(signedIn.user.id);
    const wait = codes.retryAfterMs(key, now);
    if (wait > 0) return sendTooManyAttempts(reply, wait);
    if (!confirmTwoFactorSetup(app.db, signedIn.user.id, code, now)) {
      const lockout = codes.fail(key, now);
      if (lockout > 0) return sendTooManyAttempts(reply, lockout);
      throw new HttpError(400, 'Invalid verification code.', 'INVALID_CODE');
    }
    codes.clear(key);
    return { status: true };
  }

  /**
   * The second step: `check` tells whether the code is right for the user (and uses it up).
   * `whenSignedIn`, if given, answers a call that belongs to no pending sign-in but comes from a
   * session whose user has a two-step setup waiting.
   */
  function secondStep(
    path: string,
    wrongCodeMessage: string,
    check: (userId: string, code: string, now: number) => boolean,
    whenSignedIn?: typeof confirmSetup,
  ) {
    app.post<{ Body: { code: string; trustDevice: boolean } }>(
      path,
      { schema: { body: codeBody } },
      async (request, reply) => {
        const now = app.now();
        const pendingToken = request.twoFactorToken;
        const pending = findPendingTwoFactor(app.db, pendingToken, now);
        const user = pending && findUserById(app.db, pending.userId);
        if (!pending && whenSignedIn) {
          const signedIn = lookupSession(app.db, request.sessionToken, now);
          if (signedIn && hasPendingTwoFactorSetup(app.db, signedIn.user.id))
            return whenSignedIn(reply, signedIn, request.body.code.trim());
        }
        if (!pendingToken || !pending || !user) {
          throw new HttpError(
            401,
            'Your sign-in has expired. Sign in again.',
            'TWO_FACTOR_EXPIRED',
          );
        }
        const key = codesKey(user.id);
        const wait = codes.retryAfterMs(key, now);
        if (wait > 0) return sendTooManyAttempts(reply, wait);

        if (!check(user.id, request.body.code.trim(), now)) {
          // The last wrong code allowed voids the account's pending sign-ins and locks it for a
          // while.
          const lockout = codes.fail(key, now);
          if (lockout > 0) {
            deleteUserPendingTwoFactor(app.db, user.id);
            return sendTooManyAttempts(reply, lockout);
          }
          throw new HttpError(401, wrongCodeMessage, 'INVALID_CODE');
        }
        codes.clear(key);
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
        return signIn(request, reply, user);
      },
    );
  }

  secondStep(
    '/api/auth/two-factor/verify-totp',
    'Invalid verification code.',
    (userId, code, now) => verifyTotp(app.db, userId, code, now),
    confirmSetup,
  );
  secondStep(
    '/api/auth/two-factor/verify-backup-code',
    'Invalid backup code.',
    (userId, code, now) => useBackupCode(app.db, userId, code, now),
  );

  app.get('/api/auth/get-session', async (request, reply) => {
    const now = app.now();
    const token = request.sessionToken;
    const signedIn = lookupSession(app.db, token, now, request.sessionKind);
    if (!token || !signedIn) return { user: null, session: null };
    noteActivity(app.db, signedIn, now);

    // A session in use is kept alive: past half its life it gets a full lifetime again.
    // Sessions opened by staff to view an account keep their short, fixed end.
    let { expiresAt } = signedIn.session;
    if (!signedIn.session.impersonatedBy && Date.parse(expiresAt) - now < SESSION_TTL_MS / 2) {
      expiresAt = new Date(now + SESSION_TTL_MS).toISOString();
      extendSession(app.db, token, expiresAt);
    }
    reply.header('set-auth-token', token);
    return {
      user: toSessionUser(signedIn.user, app.publicOrigin()),
      session: { impersonatedBy: signedIn.session.impersonatedBy, expiresAt },
    };
  });

  app.post('/api/auth/sign-out', async (request) => {
    const token = request.sessionToken;
    if (token && lookupSession(app.db, token, app.now(), request.sessionKind)) deleteSession(app.db, token);
    return {};
  });
};

export default auth;
