import type { FastifyBaseLogger, FastifyInstance } from 'fastify';
import type { Db } from '../platform/db.js';
import { HttpError } from '../platform/errors.js';
import { recordAudit } from './audit.js';
import { inviteToSignUp } from './invites.js';
import { DEFAULT_PAGE_SIZE, afterCondition, containsPattern, decodeCursor, pageOf } from './paging.js';
import type { WaitlistEntry, WaitlistInviteAnswer, WaitlistList, WaitlistQuery } from './schemas.js';

/** Days a sign-up code sent from the waitlist works. */
export const WAITLIST_INVITE_DAYS = 7;

const SIGNED_UP_SQL = 'EXISTS (SELECT 1 FROM users u WHERE u.email = w.email)';

interface EntryRow {
  id: string;
  email: string;
  createdAt: string;
  invitedAt: string | null;
  signedUp: number;
}

/** The waiting (or, with status "invited", the invited) entries, oldest first, with the list's figures. */
export function listWaitlist(db: Db, query: WaitlistQuery): WaitlistList {
  const limit = query.limit ?? DEFAULT_PAGE_SIZE;
  const where = [query.status === 'invited' ? 'w.invited_at IS NOT NULL' : 'w.invited_at IS NULL'];
  const params: string[] = [];
  const q = query.q?.trim() ?? '';
  if (q !== '') {
    where.push("w.email LIKE ? ESCAPE '\\'");
    params.push(containsPattern(q));
  }
  const cursor = afterCondition(decodeCursor(`waitlist:${query.status ?? ''}`, query.after), 'w.created_at', 'w.id', false);
  if (cursor.sql) where.push(cursor.sql);
  const rows = db
    .prepare(
      `SELECT w.id, w.email, w.created_at AS createdAt, w.invited_at AS invitedAt, ${SIGNED_UP_SQL} AS signedUp
         FROM waitlist w WHERE ${where.join(' AND ')} ORDER BY w.created_at, w.id LIMIT ?`,
    )
    .all(...params, ...cursor.params, limit + 1) as EntryRow[];
  const figures = db
    .prepare(
      `SELECT COALESCE(SUM(w.invited_at IS NULL), 0) AS waiting, COALESCE(SUM(w.invited_at IS NOT NULL), 0) AS invited,
              COALESCE(SUM(w.invited_at IS NOT NULL AND ${SIGNED_UP_SQL}), 0) AS signedUp,
              MIN(CASE WHEN w.invited_at IS NULL THEN w.created_at END) AS oldestWaitingAt
         FROM waitlist w`,
    )
    .get() as { waiting: number; invited: number; signedUp: number; oldestWaitingAt: string | null };
  const page = pageOf(rows, limit, `waitlist:${query.status ?? ''}`, (row) => row.createdAt, (row) => row.id);
  return {
    rows: page.rows.map(toEntry),
    next: page.next,
    counts: { waiting: figures.waiting, invited: figures.invited, signedUp: figures.signedUp },
    oldestWaitingAt: figures.oldestWaitingAt,
  };
}

function toEntry(row: EntryRow): WaitlistEntry {
  return { id: row.id, email: row.email, createdAt: row.createdAt, invitedAt: row.invitedAt, signedUp: row.signedUp === 1 };
}

/**
 * Sends each waiting entry a sign-up code, each in its own transaction with its audit entry. An
 * entry already invited, or whose address has an account or cannot take an invite, fails alone.
 */
export function inviteFromWaitlist(
  app: FastifyInstance,
  log: FastifyBaseLogger,
  adminId: string,
  ids: readonly string[],
): WaitlistInviteAnswer {
  const { db } = app;
  const answer: WaitlistInviteAnswer = { invited: 0, failed: [] };
  for (const id of new Set(ids)) {
    const entry = db.prepare('SELECT id, email, invited_at FROM waitlist WHERE id = ?').get(id) as
      | { id: string; email: string; invited_at: string | null }
      | undefined;
    if (!entry) continue;
    try {
      db.transaction(() => {
        if (entry.invited_at !== null) throw new HttpError(409, `${entry.email} was invited already.`);
        inviteToSignUp(app, log, { email: entry.email, days: WAITLIST_INVITE_DAYS, adminId });
        recordAudit(db, adminId, 'WAITLIST_INVITED', { type: 'WAITLIST', id: entry.id }, app.now());
      })();
      answer.invited += 1;
    } catch (error) {
      if (!(error instanceof HttpError)) throw error;
      answer.failed.push(entry.email);
    }
  }
  return answer;
}

/** Takes an entry off the list; a 404 for an unknown id. */
export function removeFromWaitlist(db: Db, id: string): void {
  if (db.prepare('DELETE FROM waitlist WHERE id = ?').run(id).changes === 0) throw new HttpError(404, 'No such waitlist entry.');
}
