import type { Migration } from '../db.js';

/**
 * Accounts, households and sessions. Ids are texts (random UUIDs), instants are ISO 8601
 * texts in UTC, yes/no flags are 0/1 integers.
 */
export const accounts: Migration = {
  version: 1,
  name: 'accounts',
  up(db) {
    db.exec(`
      CREATE TABLE users (
        id TEXT PRIMARY KEY,
        email TEXT NOT NULL COLLATE NOCASE UNIQUE,
        name TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        email_verified INTEGER NOT NULL DEFAULT 0 CHECK (email_verified IN (0, 1)),
        image TEXT,
        role TEXT NOT NULL DEFAULT 'user' CHECK (role IN ('user', 'admin')),
        two_factor_enabled INTEGER NOT NULL DEFAULT 0 CHECK (two_factor_enabled IN (0, 1)),
        two_factor_secret TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL
      );

      CREATE TABLE households (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL,
        created_at TEXT NOT NULL
      );

      -- A user belongs to at most one household, and a household has exactly one owner.
      CREATE TABLE household_members (
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        user_id TEXT NOT NULL UNIQUE REFERENCES users (id) ON DELETE CASCADE,
        role TEXT NOT NULL CHECK (role IN ('OWNER', 'MEMBER', 'VIEWER')),
        joined_at TEXT NOT NULL,
        PRIMARY KEY (household_id, user_id)
      );
      CREATE UNIQUE INDEX household_members_one_owner
        ON household_members (household_id) WHERE role = 'OWNER';

      -- Only the SHA-256 hash of a session token is stored, never the token.
      CREATE TABLE sessions (
        token_hash TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
        impersonated_by TEXT REFERENCES users (id) ON DELETE CASCADE,
        expires_at TEXT NOT NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX sessions_user ON sessions (user_id);
    `);
  },
};
