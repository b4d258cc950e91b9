import { randomBytes } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { hashToken } from '../../auth/sessions.js';

/** A link token works for this long, once. */
export const LINK_SESSION_TTL_MS = 30 * 60 * 1000;

export type LinkSessionStatus = 'open' | 'linked' | 'failed';

export interface LinkSessionRow {
  token_hash: string;
  household_id: string;
  user_id: string | null;
  kind: 'new' | 'relink';
  item_id: string | null;
  account_selection: number;
  status: LinkSessionStatus;
  used: number;
  created_at: string;
  expires_at: string;
}

export interface NewLinkSession {
  householdId: string;
  userId: string;
  kind: 'new' | 'relink';
  itemId?: string | null;
  accountSelection?: boolean;
}

/** Starts a link session and returns its token (the database keeps only the token's hash). */
export function createLinkSession(db: Db, session: NewLinkSession, now: number): string {
  const token = `link-local-${randomBytes(32).toString('base64url')}`;
  db.prepare(
    `INSERT INTO link_sessions (token_hash, household_id, user_id, kind, item_id, account_selection, created_at, expires_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    hashToken(token),
    session.householdId,
    session.userId,
    session.kind,
    session.itemId ?? null,
    session.accountSelection ? 1 : 0,
    new Date(now).toISOString(),
    new Date(now + LINK_SESSION_TTL_MS).toISOString(),
  );
  return token;
}

export function findLinkSession(db: Db, token: string): LinkSessionRow | undefined {
  return db.prepare('SELECT * FROM link_sessions WHERE token_hash = ?').get(hashToken(token)) as
    | LinkSessionRow
    | undefined;
}

export function isExpired(session: LinkSessionRow, now: number): boolean {
  return Date.parse(session.expires_at) <= now;
}

/** What the client reads: a session still open when its token expires has failed. */
export function statusOf(session: LinkSessionRow, now: number): LinkSessionStatus {
  if (session.status === 'open' && isExpired(session, now)) return 'failed';
  return session.status;
}

/** Ends a session: its token is used up. */
export function finishLinkSession(
  db: Db,
  session: LinkSessionRow,
  status: Exclude<LinkSessionStatus, 'open'>,
  itemId: string | null = session.item_id,
): void {
  db.prepare('UPDATE link_sessions SET status = ?, used = 1, item_id = ? WHERE token_hash = ?').run(
    status,
    itemId,
    session.token_hash,
  );
}
