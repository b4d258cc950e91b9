import { createHash, timingSafeEqual } from 'node:crypto';
import { Secret, TOTP } from 'otpauth';
import type { Db } from '../platform/db.js';
import { hashToken } from './sessions.js';
import { newToken } from './account-tokens.js';
import { generateBackupCode } from '../platform/config.js';

/** How long the second step of a sign-in may take. */
export const PENDING_TWO_FACTOR_TTL_MS = 10 * 60 * 1000;
/** How long a trusted browser may skip the second step. */
export const TRUSTED_DEVICE_TTL_MS = 30 * 24 * 60 * 60 * 1000;

export const TOTP_ISSUER = 'Fenmor';
const TOTP_PERIOD_S = 30;

/** The authenticator key of an account: SHA-1, 6 digits, 30-second steps. */
export function totpFor(secretBase32: string, accountEmail: string): TOTP {
  return new TOTP({
    issuer: TOTP_ISSUER,
    label: accountEmail,
    algorithm: 'SHA1',
    digits: 6,
    period: TOTP_PERIOD_S,
    secret: Secret.fromBase32(secretBase32),
  });
}

/** The "otpauth://" address an authenticator app can import (as a link or a QR code). */
export function totpUri(secretBase32: string, accountEmail: string): string {
  return totpFor(secretBase32, accountEmail).toString();
}

/**
 * Checks an authenticator code at `now`, accepting the neighbouring time steps. A code is
 * accepted once only: the step it belongs to is recorded, and codes of that step or an
 * earlier one are refused afterwards.
 */
export function verifyTotp(db: Db, userId: string, code: string, now: number): boolean {
  const row = db
    .prepare(
      'SELECT email, two_factor_secret, two_factor_last_counter FROM users WHERE id = ? AND two_factor_enabled = 1',
    )
    .get(userId) as
    | { email: string; two_factor_secret: string | null; two_factor_last_counter: number | null }
    | undefined;
  if (!row?.two_factor_secret || !/^\d{6}$/.test(code)) return false;
  const totp = totpFor(row.two_factor_secret, row.email);
  // validate() answers the step offset, which is 0 for the current step: only null is a miss.
  const delta = totp.validate({
    token: code,
    timestamp: now,
    window: 1,
    afterCounter: row.two_factor_last_counter ?? undefined,
  });
  if (delta === null) return false;
  const counter = totp.counter({ timestamp: now }) + delta;
  const claimed = db
    .prepare(
      `UPDATE users SET two_factor_last_counter = ?
        WHERE id = ? AND (two_factor_last_counter IS NULL OR two_factor_last_counter < ?)`,
    )
    .run(counter, userId, counter);
  return claimed.changes === 1;
}

/** Backup codes compare without regard to case, spaces or dashes. */
function normaliseBackupCode(code: string): string {
  return code.toLowerCase().replace(/[\s-]/g, '');
}

function hashBackupCode(userId: string, code: string): string {
  return createHash('sha256')
    .update(`${userId}:${normaliseBackupCode(code)}`, 'utf8')
    .digest('hex');
}

/** Replaces a user's backup codes with `codes`; only salted hashes are stored. */
export function setBackupCodes(
  db: Db,
  userId: string,
  codes: readonly string[],
  now: number,
): void {
  const createdAt = new Date(now).toISOString();
  db.transaction(() => {
    db.prepare('DELETE FROM two_factor_backup_codes WHERE user_id = ?').run(userId);
    const insert = db.prepare(
      'INSERT INTO two_factor_backup_codes (user_id, code_hash, created_at) VALUES (?, ?, ?)',
    );
    for (const code of codes) insert.run(userId, hashBackupCode(userId, code), createdAt);
  })();
}

/** Uses up one of the user's unused backup codes; false when none matches. */
export function useBackupCode(db: Db, userId: string, code: string, now: number): boolean {
  if (normaliseBackupCode(code) === '') return false;
  const wanted = Buffer.from(hashBackupCode(userId, code), 'hex');
  const rows = db
    .prepare(
      'SELECT id, code_hash FROM two_factor_backup_codes WHERE user_id = ? AND used_at IS NULL',
    )
    .all(userId) as Array<{ id: number; code_hash: string }>;
  // Every stored hash is compared, in constant time each, whether or not one matched earlier.
  let match: number | null = null;
  for (const row of rows) {
    const stored = Buffer.from(row.code_hash, 'hex');
    if (stored.length === wanted.length && timingSafeEqual(stored, wanted) && match === null)
      match = row.id;
  }
  if (match === null) return false;
  const used = db
    .prepare('UPDATE two_factor_backup_codes SET used_at = ? WHERE id = ? AND used_at IS NULL')
    .run(new Date(now).toISOString(), match);
  return used.changes === 1;
}

export interface PendingTwoFactor {
  userId: string;
  failedAttempts: number;
}

/** Starts the second step of a sign-in; returns its token (only the hash is stored). */
export function createPendingTwoFactor(db: Db, userId: string, now: number): string {
  const token = newToken();
  db.prepare(
    'INSERT INTO pending_two_factor (token_hash, user_id, expires_at, created_at) VALUES (?, ?, ?, ?)',
  ).run(
    hashToken(token),
    userId,
    new Date(now + PENDING_TWO_FACTOR_TTL_MS).toISOString(),
    new Date(now).toISOString(),
  );
  db.prepare('DELETE FROM pending_two_factor WHERE expires_at <= ?').run(
    new Date(now).toISOString(),
  );
  return token;
}

export function findPendingTwoFactor(
  db: Db,
  token: string | null,
  now: number,
): PendingTwoFactor | null {
  if (!token) return null;
  const row = db
    .prepare(
      'SELECT user_id, failed_attempts FROM pending_two_factor WHERE token_hash = ? AND expires_at > ?',
    )
    .get(hashToken(token), new Date(now).toISOString()) as
    { user_id: string; failed_attempts: number } | undefined;
  return row ? { userId: row.user_id, failedAttempts: row.failed_attempts } : null;
}

export function deletePendingTwoFactor(db: Db, token: string): void {
  db.prepare('DELETE FROM pending_two_factor WHERE token_hash = ?').run(hashToken(token));
}

/** Ends every pending sign-in of a user. */
export function deleteUserPendingTwoFactor(db: Db, userId: string): void {
  db.prepare('DELETE FROM pending_two_factor WHERE user_id = ?').run(userId);
}

/** Marks the browser trusted for the user; returns the token for its cookie. */
export function trustDevice(
  db: Db,
  userId: string,
  now: number,
): { token: string; expiresAt: Date } {
  const token = newToken();
  const expiresAt = new Date(now + TRUSTED_DEVICE_TTL_MS);
  db.prepare(
    'INSERT INTO trusted_devices (token_hash, user_id, expires_at, created_at) VALUES (?, ?, ?, ?)',
  ).run(hashToken(token), userId, expiresAt.toISOString(), new Date(now).toISOString());
  db.prepare('DELETE FROM trusted_devices WHERE expires_at <= ?').run(new Date(now).toISOString());
  return { token, expiresAt };
}

/** True when `token` marks a browser trusted by this user until after `now`. */
export function isTrustedDevice(
  db: Db,
  token: string | undefined,
  userId: string,
  now: number,
): boolean {
  if (!token) return false;
  return (
    db
      .prepare(
        'SELECT 1 FROM trusted_devices WHERE token_hash = ? AND user_id = ? AND expires_at > ?',
      )
      .get(hashToken(token), userId, new Date(now).toISOString()) !== undefined
  );
}

export function deleteTrustedDevices(db: Db, userId: string): void {
  db.prepare('DELETE FROM trusted_devices WHERE user_id = ?').run(userId);
}

/** How many backup codes a new two-step setup hands out. */
export const BACKUP_CODE_COUNT = 10;

/**
 * Starts a two-step setup: a new key waits beside the account until a code from it confirms the
 * setup, and new backup codes replace any old ones. Answers the key's address and the codes.
 */
export function startTwoFactorSetup(
  db: Db,
  user: { id: string; email: string },
  now: number,
): { totpURI: string; backupCodes: string[] } {
  const secret = new Secret({ size: 20 }).base32;
  const backupCodes = Array.from({ length: BACKUP_CODE_COUNT }, generateBackupCode);
  db.transaction(() => {
    db.prepare('UPDATE users SET two_factor_pending_secret = ? WHERE id = ?').run(secret, user.id);
    setBackupCodes(db, user.id, backupCodes, now);
  })();
  return { totpURI: totpUri(secret, user.email), backupCodes };
}

/**
 * Confirms a setup with a code of its waiting key: two-step sign-in is on from then, and the
 * code's time step counts as used. False when no setup waits or the code is wrong.
 */
export function confirmTwoFactorSetup(db: Db, userId: string, code: string, now: number): boolean {
  const row = db
    .prepare('SELECT email, two_factor_pending_secret FROM users WHERE id = ?')
    .get(userId) as { email: string; two_factor_pending_secret: string | null } | undefined;
  if (!row?.two_factor_pending_secret || !/^\d{6}$/.test(code)) return false;
  const totp = totpFor(row.two_factor_pending_secret, row.email);
  const delta = totp.validate({ token: code, timestamp: now, window: 1 });
  if (delta === null) return false;
  const confirmed = db
    .prepare(
      `UPDATE users SET two_factor_enabled = 1, two_factor_secret = two_factor_pending_secret,
              two_factor_pending_secret = NULL, two_factor_last_counter = ?, updated_at = ?
        WHERE id = ? AND two_factor_pending_secret = ?`,
    )
    .run(totp.counter({ timestamp: now }) + delta, new Date(now).toISOString(), userId, row.two_factor_pending_secret);
  return confirmed.changes === 1;
}

/** True when the user has a two-step setup waiting for its first code. */
export function hasPendingTwoFactorSetup(db: Db, userId: string): boolean {
  return (
    db.prepare('SELECT 1 FROM users WHERE id = ? AND two_factor_pending_secret IS NOT NULL').get(userId) !==
    undefined
  );
}

/** Turns two-step sign-in off: the key, any waiting setup, the backup codes and trusted browsers go. */
export function disableTwoFactor(db: Db, userId: string, now: number): void {
  db.transaction(() => {
    db.prepare(
      `UPDATE users SET two_factor_enabled = 0, two_factor_secret = NULL, two_factor_pending_secret = NULL,
              two_factor_last_counter = NULL, updated_at = ?
        WHERE id = ?`,
    ).run(new Date(now).toISOString(), userId);
    db.prepare('DELETE FROM two_factor_backup_codes WHERE user_id = ?').run(userId);
    deleteTrustedDevices(db, userId);
    deleteUserPendingTwoFactor(db, userId);
  })();
}
