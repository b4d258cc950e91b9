import { createHash, randomBytes, randomUUID } from 'node:crypto';
import type { FastifyRequest } from 'fastify';
import type { Db } from '../platform/db.js';
import { HttpError } from '../platform/errors.js';
import { USER_COLUMNS, toUserRecord, type UserRecord, type UserRow } from './users.js';

export const SESSION_TTL_MS = 7 * 24 * 60 * 60 * 1000;

/**
 * How a session's token travels: as "authorization: Bearer", or only in the browser build's
 * cookie (web-session.ts). A token presented the other way is unknown.
 */
export type SessionKind = 'bearer' | 'cookie';

export interface SessionRecord {
  /** The id staff see (the token's hash is never shown). */
  id: string;
  userId: string;
  impersonatedBy: string | null;
  expiresAt: string;
  createdAt: string;
  /** When the session was last seen (at most ACTIVITY_STEP_MS ago while in use). */
  updatedAt: string;
}

/** How often a session in use records that it was seen. */
export const ACTIVITY_STEP_MS = 5 * 60 * 1000;

export interface SignedIn {
  user: UserRecord;
  session: SessionRecord;
}

/** Hex SHA-256 of a token: the only form in which tokens are stored. */
export function hashToken(token: string): string {
  return createHash('sha256').update(token, 'utf8').digest('hex');
}

export interface CreateSessionOptions {
  /** Lifetime from now; defaults to SESSION_TTL_MS. */
  ttlMs?: number;
  impersonatedBy?: string | null;
  /** The current time in ms (the service's clock); defaults to Date.now(). */
  now?: number;
  /** Defaults to 'bearer'. */
  kind?: SessionKind;
  /** The device and address it is opened from, as staff see them. */
  userAgent?: string | null;
  ipAddress?: string | null;
  /** For a session opened by staff to view an account: the hash of the staff member's own session. */
  parentTokenHash?: string | null;
}

/** The longest user-agent text kept for a session. */
const MAX_USER_AGENT_LENGTH = 300;

/** Starts a session for `userId` and returns the raw token (the database keeps only its hash). */
export function createSession(
  db: Db,
  userId: string,
  options: CreateSessionOptions = {},
): { token: string; expiresAt: string } {
  const token = randomBytes(32).toString('base64url');
  const now = options.now ?? Date.now();
  const expiresAt = new Date(now + (options.ttlMs ?? SESSION_TTL_MS)).toISOString();
  const at = new Date(now).toISOString();
  db.prepare(
    `INSERT INTO sessions (id, token_hash, user_id, impersonated_by, parent_token_hash, expires_at, created_at, updated_at, kind,
                           user_agent, ip_address)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    randomUUID(),
    hashToken(token),
    userId,
    options.impersonatedBy ?? null,
    options.parentTokenHash ?? null,
    expiresAt,
    at,
    at,
    options.kind ?? 'bearer',
    options.userAgent ? [...options.userAgent].slice(0, MAX_USER_AGENT_LENGTH).join('') : null,
    options.ipAddress ?? null,
  );
  // Staff viewing an account is not the account's own activity.
  if (!options.impersonatedBy) db.prepare('UPDATE users SET last_active_at = ? WHERE id = ?').run(at, userId);
  return { token, expiresAt };
}

/**
 * The user and session for a token presented as `kind`, or null when the token is unknown,
 * expired at `now`, or belongs to a session of the other kind.
 */
export function lookupSession(
  db: Db,
  token: string | null | undefined,
  now: number = Date.now(),
  kind: SessionKind = 'bearer',
): SignedIn | null {
  if (!token) return null;
  const userColumns = USER_COLUMNS.split(', ')
    .map((column) => `u.${column}`)
    .join(', ');
  const row = db
    .prepare(
      `SELECT ${userColumns}, s.id AS s_id, s.impersonated_by AS s_impersonated_by, s.expires_at AS s_expires_at,
              s.created_at AS s_created_at, s.updated_at AS s_updated_at
         FROM sessions s JOIN users u ON u.id = s.user_id
        WHERE s.token_hash = ? AND s.expires_at > ? AND s.kind = ?`,
    )
    .get(hashToken(token), new Date(now).toISOString(), kind) as
    | (UserRow & {
        s_id: string;
        s_impersonated_by: string | null;
        s_expires_at: string;
        s_created_at: string;
        s_updated_at: string | null;
      })
    | undefined;
  if (!row) return null;
  return {
    user: toUserRecord(row),
    session: {
      id: row.s_id,
      userId: row.id,
      impersonatedBy: row.s_impersonated_by,
      expiresAt: row.s_expires_at,
      createdAt: row.s_created_at,
      updatedAt: row.s_updated_at ?? row.s_created_at,
    },
  };
}

/**
 * Records that a session is in use: its last-seen moment and its user's last activity, at most
 * once every ACTIVITY_STEP_MS. A session opened by staff to view an account records nothing.
 */
export function noteActivity(db: Db, signedIn: SignedIn, now: number): void {
  const { session } = signedIn;
  if (session.impersonatedBy || now - Date.parse(session.updatedAt) < ACTIVITY_STEP_MS) return;
  const at = new Date(now).toISOString();
  db.prepare('UPDATE sessions SET updated_at = ? WHERE id = ?').run(at, session.id);
  db.prepare('UPDATE users SET last_active_at = ? WHERE id = ?').run(at, session.userId);
  session.updatedAt = at;
}

/** Ends the session of `token`, if any. */
export function deleteSession(db: Db, token: string): void {
  db.prepare('DELETE FROM sessions WHERE token_hash = ?').run(hashToken(token));
}

/** Ends every session of a user (after a password change, for instance). */
export function deleteUserSessions(db: Db, userId: string): number {
  return db.prepare('DELETE FROM sessions WHERE user_id = ?').run(userId).changes;
}

/** Moves the end of a session to `expiresAt`. */
export function extendSession(db: Db, token: string, expiresAt: string): void {
  db.prepare('UPDATE sessions SET expires_at = ? WHERE token_hash = ?').run(expiresAt, hashToken(token));
}

export function deleteExpiredSessions(db: Db, now: number = Date.now()): number {
  return db.prepare('DELETE FROM sessions WHERE expires_at <= ?').run(new Date(now).toISOString()).changes;
}

/**
 * The signed-in user of a request (from its bearer token or the browser build's cookie). Throws
 * a 401 "Not signed in." when the request has no token, or an unknown or expired one.
 */
export function requireUser(request: FastifyRequest): SignedIn {
  const now = request.server.now();
  const signedIn = lookupSession(request.server.db, request.sessionToken, now, request.sessionKind);
  if (!signedIn) throw new HttpError(401, 'Not signed in.');
  noteActivity(request.server.db, signedIn, now);
  return signedIn;
}

/** Reads the token from an "authorization: Bearer <token>" header value. */
export function parseBearer(header: string | undefined): string | null {
  const match = /^Bearer[ \t]+([^\s]+)[ \t]*$/i.exec(header ?? '');
  return match ? match[1]! : null;
}
