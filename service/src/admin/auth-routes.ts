import type { FastifyPluginAsync, FastifyRequest } from 'fastify';
import { randomBytes } from 'node:crypto';
import { createSession, hashToken, requireUser } from '../auth/sessions.js';
import { newSessionKind } from '../auth/web-session.js';
import { HttpError } from '../platform/errors.js';
import { freeText } from '../platform/text.js';
import { guardStaffRoutes, staffOf } from './access.js';
import { recordAudit } from './audit.js';
import { MAX_BAN_REASON_LENGTH, banBody, doneAnswer, userActionBody, type AuditAction, type BanBody, type UserActionBody } from './schemas.js';
import { endAllSessions, removeAccount, requireAccount } from './users.js';

/** How long staff may view an account as its user. */
export const VIEW_AS_USER_TTL_MS = 15 * 60 * 1000;

const STOP_PATH = '/api/auth/admin/stop-impersonating';

const done = { status: true } as const;
const response = { 200: doneAnswer } as const;

/**
 * The sign-in service's staff actions on accounts (POST /api/auth/admin/<action>, JSON `userId`):
 * viewing an account as its user and stopping, ending its sessions, banning and unbanning, and
 * deleting it. Each is written to the audit log in the same transaction as the action.
 */
const adminAuth: FastifyPluginAsync = async (app) => {
  const { db } = app;
  guardStaffRoutes(app, new Set([STOP_PATH]));

  /** Runs `change` on the account the body names and records it as `action`, all or nothing. */
  function actOnUser(request: FastifyRequest<{ Body: UserActionBody }>, action: AuditAction, change: (user: ReturnType<typeof requireAccount>, adminId: string) => void) {
    const adminId = staffOf(request).user.id;
    db.transaction(() => {
      const user = requireAccount(db, request.body.userId);
      change(user, adminId);
      recordAudit(db, adminId, action, { type: 'USER', id: user.id }, app.now());
    })();
    return done;
  }

  const notSelf = (userId: string, adminId: string, what: string) => {
    if (userId === adminId) throw new HttpError(400, `You cannot ${what} your own account.`);
  };

  app.post<{ Body: UserActionBody }>(
    '/api/auth/admin/impersonate-user',
    { schema: { body: userActionBody, response } },
    async (request, reply) => {
      let token = '';
      actOnUser(request, 'IMPERSONATION_STARTED', (user, adminId) => {
        notSelf(user.id, adminId, 'view as a user');
        if (user.role === 'admin') throw new HttpError(403, 'Staff accounts cannot be viewed as a user.');
        token = createSession(db, user.id, {
          now: app.now(),
          ttlMs: VIEW_AS_USER_TTL_MS,
          impersonatedBy: adminId,
          parentTokenHash: hashToken(request.sessionToken ?? ''),
          kind: newSessionKind(request),
          userAgent: request.headers['user-agent'] ?? null,
          ipAddress: request.ip,
        }).token;
      });
      // The staff member's own session waits, unused, until the view ends.
      reply.header('set-auth-token', token);
      return done;
    },
  );

  /**
   * Ends a view as a user and hands the staff member their own session back, under a new token
   * (the old one is no longer held by the client). When that session has ended meanwhile, the
   * view still ends and the staff member signs in again.
   */
  app.post(STOP_PATH, { schema: { response } }, async (request, reply) => {
    const signedIn = requireUser(request);
    const adminId = signedIn.session.impersonatedBy;
    if (!adminId) throw new HttpError(400, 'You are not viewing an account as staff.');
    const token = randomBytes(32).toString('base64url');
    const now = app.now();
    const resumed = db.transaction(() => {
      const parent = db
        .prepare('SELECT parent_token_hash FROM sessions WHERE id = ?')
        .pluck()
        .get(signedIn.session.id) as string | null;
      db.prepare('DELETE FROM sessions WHERE id = ?').run(signedIn.session.id);
      recordAudit(db, adminId, 'IMPERSONATION_STOPPED', { type: 'USER', id: signedIn.user.id }, now);
      if (parent === null) return false;
      return (
        db
          .prepare(
            `UPDATE sessions SET token_hash = ?, updated_at = ?
              WHERE token_hash = ? AND user_id = ? AND impersonated_by IS NULL AND expires_at > ?`,
          )
          .run(hashToken(token), new Date(now).toISOString(), parent, adminId, new Date(now).toISOString()).changes === 1
      );
    })();
    if (resumed) reply.header('set-auth-token', token);
    return done;
  });

  app.post<{ Body: UserActionBody }>('/api/auth/admin/revoke-user-sessions', { schema: { body: userActionBody, response } }, async (request) =>
    actOnUser(request, 'SESSIONS_REVOKED', (user) => {
      endAllSessions(db, user.id);
    }),
  );

  app.post<{ Body: BanBody }>('/api/auth/admin/ban-user', { schema: { body: banBody, response } }, async (request) => {
    const reason = freeText(request.body.banReason ?? '', { label: 'Ban reasons', max: MAX_BAN_REASON_LENGTH });
    return actOnUser(request, 'USER_BANNED', (user, adminId) => {
      notSelf(user.id, adminId, 'ban');
      if (user.banned) throw new HttpError(409, `${user.email} is banned already.`);
      db.prepare('UPDATE users SET banned_at = ?, ban_reason = ? WHERE id = ?').run(new Date(app.now()).toISOString(), reason || null, user.id);
      endAllSessions(db, user.id);
    });
  });

  app.post<{ Body: UserActionBody }>('/api/auth/admin/unban-user', { schema: { body: userActionBody, response } }, async (request) =>
    actOnUser(request, 'USER_UNBANNED', (user) => {
      if (!user.banned) throw new HttpError(409, `${user.email} is not banned.`);
      db.prepare('UPDATE users SET banned_at = NULL, ban_reason = NULL WHERE id = ?').run(user.id);
    }),
  );

  app.post<{ Body: UserActionBody }>('/api/auth/admin/remove-user', { schema: { body: userActionBody, response } }, async (request) =>
    actOnUser(request, 'USER_REMOVED', (user, adminId) => {
      notSelf(user.id, adminId, 'delete');
      removeAccount(db, user.id);
    }),
  );
};

export default adminAuth;
