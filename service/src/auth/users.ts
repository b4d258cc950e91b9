import type { Db } from '../platform/db.js';

export type UserRole = 'user' | 'admin';

/** A user as stored, without the password hash or two-factor secret. */
export interface UserRecord {
  id: string;
  email: string;
  name: string;
  image: string | null;
  role: UserRole;
  emailVerified: boolean;
  twoFactorEnabled: boolean;
  /** Staff have barred the account from signing in. */
  banned: boolean;
  createdAt: string;
  updatedAt: string;
}

export const USER_COLUMNS =
  'id, email, name, image, role, email_verified, two_factor_enabled, banned_at, created_at, updated_at';

export interface UserRow {
  id: string;
  email: string;
  name: string;
  image: string | null;
  role: UserRole;
  email_verified: number;
  two_factor_enabled: number;
  banned_at: string | null;
  created_at: string;
  updated_at: string;
}

export function toUserRecord(row: UserRow): UserRecord {
  return {
    id: row.id,
    email: row.email,
    name: row.name,
    image: row.image,
    role: row.role,
    emailVerified: row.email_verified === 1,
    twoFactorEnabled: row.two_factor_enabled === 1,
    banned: row.banned_at !== null,
    createdAt: row.created_at,
    updatedAt: row.updated_at,
  };
}

export function findUserById(db: Db, id: string): UserRecord | null {
  const row = db.prepare(`SELECT ${USER_COLUMNS} FROM users WHERE id = ?`).get(id) as UserRow | undefined;
  return row ? toUserRecord(row) : null;
}

/** E-mail addresses compare without regard to case. */
export function findUserByEmail(db: Db, email: string): UserRecord | null {
  const row = db.prepare(`SELECT ${USER_COLUMNS} FROM users WHERE email = ?`).get(email.trim()) as
    | UserRow
    | undefined;
  return row ? toUserRecord(row) : null;
}

/** What the client is told about a signed-in user. */
export interface SessionUser {
  id: string;
  name: string;
  email: string;
  image: string | null;
  role: UserRole;
  twoFactorEnabled: boolean;
  emailVerified: boolean;
}

/**
 * A stored picture address that starts with "/" is one of this service's own (an uploaded
 * picture); it is answered as an absolute address on `origin`, the service's public origin.
 */
export function pictureAddress(image: string | null, origin: string): string | null {
  return image?.startsWith('/') ? origin + image : image;
}

export function toSessionUser(user: UserRecord, origin: string): SessionUser {
  return {
    id: user.id,
    name: user.name,
    email: user.email,
    image: pictureAddress(user.image, origin),
    role: user.role,
    twoFactorEnabled: user.twoFactorEnabled,
    emailVerified: user.emailVerified,
  };
}

/** A user with the stored password hash, for checking a sign-in. */
export function findUserWithPasswordByEmail(db: Db, email: string): (UserRecord & { passwordHash: string }) | null {
  const row = db.prepare(`SELECT ${USER_COLUMNS}, password_hash FROM users WHERE email = ?`).get(email.trim()) as
    | (UserRow & { password_hash: string })
    | undefined;
  return row ? { ...toUserRecord(row), passwordHash: row.password_hash } : null;
}

/** Loose shape check of an e-mail address: something, an at sign, something, a point, something. */
export function looksLikeEmail(email: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email);
}

/** True once any account exists. */
export function hasAccounts(db: Db): boolean {
  return db.prepare('SELECT 1 FROM users LIMIT 1').get() !== undefined;
}
