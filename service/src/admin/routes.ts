import type { FastifyPluginAsync, FastifyRequest } from 'fastify';
import { sendVerificationEmail } from '../auth/account-routes.js';
import { deliver, storeRelease } from '../notifications/events.js';
import { HttpError } from '../platform/errors.js';
import { idParams } from '../platform/schemas.js';
import { freeText } from '../platform/text.js';
import { guardStaffRoutes, staffOf } from './access.js';
import { listAudit, recordAudit, type AuditTarget } from './audit.js';
import { householdDetail, listHouseholds, runQueuedSyncs, syncableItems } from './households.js';
import { listReleases, overview, releaseAudience, systemHealth } from './health.js';
import { inviteToSignUp, inviteeAddress, listInvites, resendInvite, revokeInvite } from './invites.js';
import {
  MAX_LINK_LENGTH,
  MAX_RELEASE_NOTES_LENGTH,
  MAX_RELEASE_TITLE_LENGTH,
  MAX_VERSION_LENGTH,
  adminInviteSchema,
  audienceQuery,
  auditListSchema,
  auditQuery,
  doneAnswer,
  householdDetailSchema,
  householdListQuery,
  householdListSchema,
  inviteListQuery,
  inviteListSchema,
  overviewSchema,
  publishAnswer,
  publishReleaseBody,
  releaseAudienceSchema,
  releaseListQuery,
  releaseListSchema,
  sendInviteBody,
  sessionParams,
  syncAnswer,
  systemSchema,
  userDetailSchema,
  userListQuery,
  userListSchema,
  waitlistInviteAnswer,
  waitlistInviteBody,
  waitlistListSchema,
  waitlistQuery,
  type AuditAction,
  type AuditQuery,
  type HouseholdListQuery,
  type InviteListQuery,
  type PublishReleaseBody,
  type ReleaseListQuery,
  type SendInviteBody,
  type UserListQuery,
  type WaitlistInviteBody,
  type WaitlistQuery,
} from './schemas.js';
import { endAllSessions, listUsers, requireAccount, userDetail } from './users.js';
import { inviteFromWaitlist, listWaitlist, removeFromWaitlist } from './waitlist.js';

type IdParams = { Params: { id: string } };

/** A release's web page: an absolute http(s) address, or none when left empty. */
function releaseLink(raw: string | undefined): string | undefined {
  const text = freeText(raw ?? '', { label: 'Link', max: MAX_LINK_LENGTH });
  if (text === '') return undefined;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new HttpError(400, 'Link must be a web address starting with https://.');
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new HttpError(400, 'Link must be a web address starting with https://.');
  return url.href;
}

/**
 * The staff console under /api/admin: look-ups across every account and household, and the
 * actions on them. Only staff with two-step sign-in on reach it; every action is written to the
 * audit log in the same transaction as the action itself.
 */
const admin: FastifyPluginAsync = async (app) => {
  const { db } = app;
  guardStaffRoutes(app);

  /** Runs `change` and records it as `action` on its target, all or nothing. */
  function act<T>(request: FastifyRequest, action: AuditAction, change: (adminId: string) => { target: AuditTarget; result: T }): T {
    const adminId = staffOf(request).user.id;
    return db.transaction(() => {
      const { target, result } = change(adminId);
      recordAudit(db, adminId, action, target, app.now());
      return result;
    })();
  }

  app.get('/api/admin/overview', { schema: { response: { 200: overviewSchema } } }, async () => overview(db, app.now()));

  // Invites

  app.get<{ Querystring: InviteListQuery }>(
    '/api/admin/invites',
    { schema: { querystring: inviteListQuery, response: { 200: inviteListSchema } } },
    async (request) => listInvites(db, request.query, app.now()),
  );

  app.post<{ Body: SendInviteBody }>(
    '/api/admin/invites',
    { schema: { body: sendInviteBody, response: { 200: adminInviteSchema } } },
    async (request) => {
      const email = inviteeAddress(request.body.email);
      return act(request, 'INVITE_SENT', (adminId) => {
        const invite = inviteToSignUp(app, request.log, { email, days: request.body.expiresInDays, adminId });
        return { target: { type: 'INVITE', id: invite.id }, result: invite };
      });
    },
  );

  app.post<IdParams>(
    '/api/admin/invites/:id/resend',
    { schema: { params: idParams, response: { 200: adminInviteSchema } } },
    async (request) =>
      act(request, 'INVITE_RESENT', () => {
        const invite = resendInvite(app, request.log, request.params.id);
        return { target: { type: 'INVITE', id: invite.id }, result: invite };
      }),
  );

  app.post<IdParams>(
    '/api/admin/invites/:id/revoke',
    { schema: { params: idParams, response: { 200: adminInviteSchema } } },
    async (request) =>
      act(request, 'INVITE_REVOKED', () => {
        const invite = revokeInvite(db, request.params.id, app.now());
        return { target: { type: 'INVITE', id: invite.id }, result: invite };
      }),
  );

  // Waitlist

  app.get<{ Querystring: WaitlistQuery }>(
    '/api/admin/waitlist',
    { schema: { querystring: waitlistQuery, response: { 200: waitlistListSchema } } },
    async (request) => listWaitlist(db, request.query),
  );

  app.post<{ Body: WaitlistInviteBody }>(
    '/api/admin/waitlist/invite',
    { schema: { body: waitlistInviteBody, response: { 200: waitlistInviteAnswer } } },
    async (request) => inviteFromWaitlist(app, request.log, staffOf(request).user.id, request.body.ids),
  );

  app.delete<IdParams>('/api/admin/waitlist/:id', { schema: { params: idParams } }, async (request, reply) => {
    act(request, 'WAITLIST_REMOVED', () => {
      removeFromWaitlist(db, request.params.id);
      return { target: { type: 'WAITLIST', id: request.params.id }, result: null };
    });
    return reply.code(204).send();
  });

  // Users

  app.get<{ Querystring: UserListQuery }>(
    '/api/admin/users',
    { schema: { querystring: userListQuery, response: { 200: userListSchema } } },
    async (request) => listUsers(db, request.query),
  );

  app.get<IdParams>(
    '/api/admin/users/:id',
    { schema: { params: idParams, response: { 200: userDetailSchema } } },
    async (request) => userDetail(db, request.params.id, app.now()),
  );

  app.delete<{ Params: { id: string; sessionId: string } }>(
    '/api/admin/users/:id/sessions/:sessionId',
    { schema: { params: sessionParams } },
    async (request, reply) => {
      act(request, 'SESSION_REVOKED', () => {
        const { id, sessionId } = request.params;
        if (db.prepare('DELETE FROM sessions WHERE id = ? AND user_id = ?').run(sessionId, id).changes === 0) {
          throw new HttpError(404, 'Session not found.');
        }
        return { target: { type: 'USER', id }, result: null };
      });
      return reply.code(204).send();
    },
  );

  app.post<IdParams>(
    '/api/admin/users/:id/resend-verification',
    { schema: { params: idParams, response: { 200: doneAnswer } } },
    async (request) =>
      act(request, 'VERIFICATION_RESENT', () => {
        const user = requireAccount(db, request.params.id);
        if (user.emailVerified) throw new HttpError(409, `${user.email} is verified already.`);
        sendVerificationEmail(app, request.log, user, app.now());
        return { target: { type: 'USER', id: user.id }, result: { status: true } };
      }),
  );

  app.post<IdParams>(
    '/api/admin/users/:id/unverify',
    { schema: { params: idParams, response: { 200: doneAnswer } } },
    async (request) =>
      act(request, 'USER_UNVERIFIED', (adminId) => {
        const user = requireAccount(db, request.params.id);
        if (user.id === adminId) throw new HttpError(400, 'You cannot mark your own email unverified.');
        if (!user.emailVerified) throw new HttpError(409, `${user.email} is unverified already.`);
        db.prepare('UPDATE users SET email_verified = 0, updated_at = ? WHERE id = ?').run(new Date(app.now()).toISOString(), user.id);
        endAllSessions(db, user.id);
        return { target: { type: 'USER', id: user.id }, result: { status: true } };
      }),
  );

  // Households

  app.get<{ Querystring: HouseholdListQuery }>(
    '/api/admin/households',
    { schema: { querystring: householdListQuery, response: { 200: householdListSchema } } },
    async (request) => listHouseholds(db, request.query),
  );

  app.get<IdParams>(
    '/api/admin/households/:id',
    { schema: { params: idParams, response: { 200: householdDetailSchema } } },
    async (request) => householdDetail(db, request.params.id, app.now()),
  );

  app.post<IdParams>(
    '/api/admin/households/:id/sync',
    { schema: { params: idParams, response: { 200: syncAnswer } } },
    async (request) => {
      const items = act(request, 'SYNC_QUEUED', () => ({
        target: { type: 'HOUSEHOLD', id: request.params.id },
        result: syncableItems(db, request.params.id),
      }));
      runQueuedSyncs(app, request.params.id, items);
      return { queued: items.length };
    },
  );

  // Audit log

  app.get<{ Querystring: AuditQuery }>(
    '/api/admin/audit',
    { schema: { querystring: auditQuery, response: { 200: auditListSchema } } },
    async (request) => listAudit(db, request.query),
  );

  // Releases

  app.get<{ Querystring: ReleaseListQuery }>(
    '/api/admin/releases',
    { schema: { querystring: releaseListQuery, response: { 200: releaseListSchema } } },
    async (request) => listReleases(db, request.query),
  );

  app.get<{ Querystring: { version?: string } }>(
    '/api/admin/releases/audience',
    { schema: { querystring: audienceQuery, response: { 200: releaseAudienceSchema } } },
    async (request) => releaseAudience(db, request.query.version?.trim() ?? ''),
  );

  app.post<{ Body: PublishReleaseBody }>(
    '/api/admin/releases',
    { schema: { body: publishReleaseBody, response: { 200: publishAnswer } } },
    async (request) => {
      const { body } = request;
      const version = freeText(body.version, { label: 'Version', max: MAX_VERSION_LENGTH, required: 'Enter a version.' });
      const title = freeText(body.title, { label: 'Title', max: MAX_RELEASE_TITLE_LENGTH, required: 'Enter a title.' });
      const notes = freeText(body.markdown, {
        label: 'Notes',
        max: MAX_RELEASE_NOTES_LENGTH,
        required: 'Write the release notes.',
        multiline: true,
      });
      const link = releaseLink(body.link);
      const told = act(request, 'RELEASE_PUBLISHED', (adminId) => {
        const stored = storeRelease(app, { version, title, notes, ...(link ? { link } : {}) }, adminId);
        return { target: { type: 'RELEASE', id: stored.releaseId }, result: stored.told };
      });
      deliver(app, told);
      return { inserted: told.length };
    },
  );

  // System health

  app.get('/api/admin/system', { schema: { response: { 200: systemSchema } } }, async () => systemHealth(db, app.now()));
};

export default admin;
