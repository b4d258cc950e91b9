import type { FastifyInstance, FastifyBaseLogger } from 'fastify';
import { signUpLink } from '../auth/email-links.js';
import { looksLikeEmail } from '../auth/users.js';
import { emailSender } from '../demo/outbox.js';
import { createInvite } from '../household/invites.js';
import { generateInviteCode } from '../platform/config.js';
import type { Db } from '../platform/db.js';
import { HttpError } from '../platform/errors.js';
import { freeText } from '../platform/text.js';
import { DEFAULT_PAGE_SIZE, afterCondition, containsPattern, decodeCursor, pageOf } from './paging.js';
import { INVITE_STATUSES, type AdminInvite, type InviteCounts, type InviteList, type InviteListQuery } from './schemas.js';

const DAY_MS = 24 * 60 * 60 * 1000;

/** An invite's status at `now` (SQL; parameter: now as an ISO text). */
const STATUS_SQL = `CASE WHEN i.revoked_at IS NOT NULL THEN 'revoked' WHEN i.used_at IS NOT NULL THEN 'accepted'
  WHEN i.expires_at <= ? THEN 'expired' ELSE 'pending' END`;

const INVITE_SELECT = `SELECT i.id, i.code, i.email, used.name AS usedBy, i.kind, i.role, sender.name AS invitedBy,
         i.created_at AS createdAt, i.expires_at AS expiresAt, i.used_at AS usedAt, ${STATUS_SQL} AS status
    FROM invites i LEFT JOIN users used ON used.id = i.used_by LEFT JOIN users sender ON sender.id = i.invited_by`;

/** The search of the invite list: a part of the address or the code. */
function searchCondition(q: string | undefined): { sql: string; params: string[] } {
  const text = q?.trim() ?? '';
  if (text === '') return { sql: '', params: [] };
  const pattern = containsPattern(text);
  return { sql: "(i.email LIKE ? ESCAPE '\\' OR i.code LIKE ? ESCAPE '\\')", params: [pattern, pattern] };
}

/** Invites newest first, by status and search; the counts by status follow the search only. */
export function listInvites(db: Db, query: InviteListQuery, now: number): InviteList {
  const at = new Date(now).toISOString();
  const limit = query.limit ?? DEFAULT_PAGE_SIZE;
  const search = searchCondition(query.q);
  const cursor = afterCondition(decodeCursor('invites', query.after), 'i.created_at', 'i.id', true);
  const where = [search.sql, cursor.sql].filter(Boolean);
  const params: Array<string | number> = [at, ...search.params, ...cursor.params];
  if (query.status) {
    where.push(`${STATUS_SQL} = ?`);
    params.push(at, query.status);
  }
  const rows = db
    .prepare(`${INVITE_SELECT} ${where.length > 0 ? `WHERE ${where.join(' AND ')}` : ''} ORDER BY i.created_at DESC, i.id DESC LIMIT ?`)
    .all(...params, limit + 1) as AdminInvite[];
  const counts = Object.fromEntries(INVITE_STATUSES.map((status) => [status, 0])) as InviteCounts;
  const grouped = db
    .prepare(`SELECT ${STATUS_SQL} AS status, COUNT(*) AS n FROM invites i ${search.sql ? `WHERE ${search.sql}` : ''} GROUP BY 1`)
    .all(at, ...search.params) as Array<{ status: keyof InviteCounts; n: number }>;
  for (const { status, n } of grouped) counts[status] = n;
  const page = pageOf(rows, limit, 'invites', (row) => row.createdAt, (row) => row.id);
  return { ...page, counts };
}

export function findAdminInvite(db: Db, id: string, now: number): AdminInvite | null {
  return (db.prepare(`${INVITE_SELECT} WHERE i.id = ?`).get(new Date(now).toISOString(), id) as AdminInvite | undefined) ?? null;
}

function requireInvite(db: Db, id: string, now: number): AdminInvite {
  const invite = findAdminInvite(db, id, now);
  if (!invite) throw new HttpError(404, 'Invite not found.');
  return invite;
}

/** An address typed by staff, checked and trimmed. */
export function inviteeAddress(raw: string): string {
  const email = freeText(raw, { label: 'Email', max: 320, required: 'Enter an email address.' });
  if (!looksLikeEmail(email)) throw new HttpError(400, 'Enter a valid email address.');
  return email;
}

/** E-mails a sign-up invite to its address. */
export function sendSignupInvite(app: FastifyInstance, log: FastifyBaseLogger, invite: { code: string; email: string; expiresAt: string }): void {
  const expires = new Date(invite.expiresAt).toLocaleDateString('en-US', { month: 'long', day: 'numeric', year: 'numeric', timeZone: 'UTC' });
  emailSender(app.db, app.serviceConfig)(
    log,
    {
      kind: 'sign-up invite',
      to: invite.email,
      subject: 'Your invite to Fenmor',
      text: [
        'Hi,',
        '',
        'You are invited to Fenmor. Create your account here; the invite code is filled in for you:',
        signUpLink(app.serviceConfig.clientOrigin, invite.code),
        '',
        `Invite code: ${invite.code}`,
        `The code works once, until ${expires}.`,
      ].join('\n'),
    },
    app.now(),
  );
}

/**
 * Creates a sign-up invite for `email` from staff member `adminId` and e-mails it. An address that
 * already has an account gets none. Run it in the transaction that records it.
 */
export function inviteToSignUp(
  app: FastifyInstance,
  log: FastifyBaseLogger,
  invite: { email: string; days: number; adminId: string },
): AdminInvite {
  const { db } = app;
  const now = app.now();
  if (db.prepare('SELECT 1 FROM users WHERE email = ?').get(invite.email)) {
    throw new HttpError(409, `${invite.email} already has an account.`);
  }
  const created = createInvite(
    db,
    { code: generateInviteCode(), kind: 'signup', email: invite.email, invitedBy: invite.adminId, ttlMs: invite.days * DAY_MS },
    now,
  );
  // Someone waiting on the list who is invited by hand is no longer waiting.
  db.prepare('UPDATE waitlist SET invited_at = ?, invite_id = ? WHERE email = ? AND invited_at IS NULL').run(
    new Date(now).toISOString(),
    created.id,
    invite.email,
  );
  sendSignupInvite(app, log, { code: created.code, email: invite.email, expiresAt: created.expiresAt });
  return requireInvite(db, created.id, now);
}

/** Sends a pending sign-up invite's e-mail again, with the same code. */
export function resendInvite(app: FastifyInstance, log: FastifyBaseLogger, id: string): AdminInvite {
  const invite = requireInvite(app.db, id, app.now());
  if (invite.status !== 'pending') throw new HttpError(409, `This invite is ${invite.status}: only a pending invite can be sent again.`);
  if (invite.kind !== 'signup' || invite.email === null) {
    throw new HttpError(409, 'Only a sign-up invite with an email address can be sent again.');
  }
  sendSignupInvite(app, log, { code: invite.code, email: invite.email, expiresAt: invite.expiresAt });
  return invite;
}

/** Revokes a pending invite: its code stops working at once. */
export function revokeInvite(db: Db, id: string, now: number): AdminInvite {
  const invite = requireInvite(db, id, now);
  if (invite.status !== 'pending') throw new HttpError(409, `This invite is ${invite.status}: only a pending invite can be revoked.`);
  db.prepare('UPDATE invites SET revoked_at = ? WHERE id = ?').run(new Date(now).toISOString(), id);
  return requireInvite(db, id, now);
}
