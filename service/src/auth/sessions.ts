import { createHash, randomBytes } from 'node:crypto';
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
  userId: string;
  impersonatedBy: string | null;
  expiresAt: string;
  createdAt: string;
}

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
}

/** Starts a session for `userId` and returns the raw token (the database keeps only its hash). */
export function createSession(
  db: Db,
  userId: string,
  options: CreateSessionOptions = {},
): { token: string; expiresAt: string } {
  const token = randomBytes(32).toString('base64url');
  const now = options.now ?? Date.now();
  const expiresAt = new Date(now + (options.ttlMs ?? SESSION_TTL_MS)).toISOString();
  db.prepare(
    'INSERT INTO sessions (token_hash, user_id, impersonated_by, expires_at, created_at, kind) VALUES (?, ?, ?, ?, ?, ?)',
  ).run(hashToken(token), userId, options.impersonatedBy ?? null, expiresAt, new Date(now).toISOString(), options.kind ?? 'bearer');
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
      `SELECT ${userColumns}, s.impersonated_by AS s_impersonated_by, s.expires_at AS s_expires_at,
              s.created_at AS s_created_at
         FROM sessions s JOIN users u ON u.id = s.user_id
        WHERE s.token_hash = ? AND s.expires_at > ? AND s.kind = ?`,
    )
    .get(hashToken(token), new Date(now).toISOString(), kind) as
    | (UserRow & { s_impersonated_by: string | null; s_expires_at: string; s_created_at: string })
    | undefined;
  if (!row) return null;
  return {
    user: toUserRecord(row),
    session: {
      userId: row.id,
      impersonatedBy: row.s_impersonated_by,
      expiresAt: row.s_expires_at,
      createdAt: row.s_created_at,
    },
  };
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
  const signedIn = lookupSession(request.server.db, request.sessionToken, request.server.now(), request.sessionKind);
  if (!signedIn) throw new HttpError(401, 'Not signed in.');
  return signedIn;
}

/** Reads the token from an "authorization: Bearer <token>" header value. */
export function parseBearer(header: string | undefined): string | null {
  const match = /^Bearer[ \t]+([^\s]+)[ \t]*$/i.exec(header ?? '');
  return match ? match[1]! : null;
}
