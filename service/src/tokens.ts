import { randomBytes } from 'node:crypto';
import type { Db } from './db.js';
import { hashToken } from './sessions.js';

/**
 * A new random token of 256 bits, URL-safe. Tokens are stored and looked up by their SHA-256
 * hash (`hashToken`), never compared as given, so a lookup's timing says nothing about them.
 */
export function newToken(): string {
  return randomBytes(32).toString('base64url');
}

export type AccountTokenPurpose = 'verify-email' | 'reset-password';

export const VERIFY_EMAIL_TTL_MS = 24 * 60 * 60 * 1000;
export const RESET_PASSWORD_TTL_MS = 60 * 60 * 1000;

const TTL: Record<AccountTokenPurpose, number> = {
  'verify-email': VERIFY_EMAIL_TTL_MS,
  'reset-password': RESET_PASSWORD_TTL_MS,
};

/** Issues a single-use token for an e-mailed link; only its hash is stored. */
export function issueAccountToken(
  db: Db,
  userId: string,
  purpose: AccountTokenPurpose,
  now: number,
): string {
  const token = newToken();
  db.prepare(
    'INSERT INTO account_tokens (token_hash, user_id, purpose, expires_at, created_at) VALUES (?, ?, ?, ?, ?)',
  ).run(
    hashToken(token),
    userId,
    purpose,
    new Date(now + TTL[purpose]).toISOString(),
    new Date(now).toISOString(),
  );
  return token;
}

/** The user of a token that exists for this purpose and has not expired, without using it up. */
export function findAccountToken(
  db: Db,
  token: string,
  purpose: AccountTokenPurpose,
  now: number,
): string | null {
  const row = db
    .prepare(
      'SELECT user_id FROM account_tokens WHERE token_hash = ? AND purpose = ? AND expires_at > ?',
    )
    .get(hashToken(token), purpose, new Date(now).toISOString()) as { user_id: string } | undefined;
  return row?.user_id ?? null;
}

/**
 * Uses up a token: returns its user id when the token exists for this purpose and has not
 * expired, and deletes it either way so it works only once. Null otherwise.
 */
export function consumeAccountToken(
  db: Db,
  token: string,
  purpose: AccountTokenPurpose,
  now: number,
): string | null {
  const row = db
    .prepare(
      'DELETE FROM account_tokens WHERE token_hash = ? AND purpose = ? RETURNING user_id, expires_at',
    )
    .get(hashToken(token), purpose) as { user_id: string; expires_at: string } | undefined;
  if (!row || row.expires_at <= new Date(now).toISOString()) return null;
  return row.user_id;
}

export function deleteAccountTokens(db: Db, userId: string, purpose: AccountTokenPurpose): void {
  db.prepare('DELETE FROM account_tokens WHERE user_id = ? AND purpose = ?').run(userId, purpose);
}
