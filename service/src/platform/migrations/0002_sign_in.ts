import type { Migration } from '../db.js';

/**
 * Two-step sign-in, trusted devices, e-mail verification and password reset links, invite
 * codes and the outbox. Every token is stored as its SHA-256 hash only; backup codes as a
 * hash salted with their user's id.
 */
export const signIn: Migration = {
  version: 2,
  name: 'sign-in',
  up(db) {
    db.exec(`
      -- The last TOTP time step accepted, so a code cannot be used twice.
      ALTER TABLE users ADD COLUMN two_factor_last_counter INTEGER;

      CREATE TABLE two_factor_backup_codes (
        id INTEGER PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
        code_hash TEXT NOT NULL,
        created_at TEXT NOT NULL,
        used_at TEXT
      );
      CREATE INDEX two_factor_backup_codes_user ON two_factor_backup_codes (user_id);

      -- A sign-in whose password was right and that still needs its second step.
      CREATE TABLE pending_two_factor (
        token_hash TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
        failed_attempts INTEGER NOT NULL DEFAULT 0,
        expires_at TEXT NOT NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX pending_two_factor_user ON pending_two_factor (user_id);

      -- Browsers that may skip the second step until expires_at.
      CREATE TABLE trusted_devices (
        token_hash TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
        expires_at TEXT NOT NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX trusted_devices_user ON trusted_devices (user_id);

      -- Single-use links sent by e-mail.
      CREATE TABLE account_tokens (
        token_hash TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
        purpose TEXT NOT NULL CHECK (purpose IN ('verify-email', 'reset-password')),
        expires_at TEXT NOT NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX account_tokens_user ON account_tokens (user_id, purpose);

      -- Invite codes: for a new account ('signup') or into a household with a role
      -- ('household'). A code works once; staff see codes, so they are kept as issued.
      CREATE TABLE invites (
        id TEXT PRIMARY KEY,
        code TEXT NOT NULL COLLATE NOCASE UNIQUE,
        kind TEXT NOT NULL CHECK (kind IN ('signup', 'household')),
        email TEXT COLLATE NOCASE,
        household_id TEXT REFERENCES households (id) ON DELETE CASCADE,
        role TEXT CHECK (role IN ('MEMBER', 'VIEWER')),
        invited_by TEXT REFERENCES users (id) ON DELETE SET NULL,
        created_at TEXT NOT NULL,
        expires_at TEXT NOT NULL,
        used_by TEXT REFERENCES users (id) ON DELETE SET NULL,
        used_at TEXT,
        revoked_at TEXT,
        CHECK ((kind = 'household') = (household_id IS NOT NULL AND role IS NOT NULL))
      );
      CREATE INDEX invites_household ON invites (household_id);

      -- The e-mails the service would have sent.
      CREATE TABLE outbox (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        to_address TEXT NOT NULL,
        subject TEXT NOT NULL,
        body TEXT NOT NULL,
        created_at TEXT NOT NULL
      );
    `);
  },
};
