import type { Migration } from '../db.js';

/**
 * The staff console: bans, when an account was last active, what staff see of each session, the
 * waitlist, the audit log of staff actions, published releases and the e-mail events the system
 * health page counts.
 */
export const admin: Migration = {
  version: 28,
  name: 'admin',
  up(db) {
    db.exec(`
      ALTER TABLE users ADD COLUMN banned_at TEXT;
      ALTER TABLE users ADD COLUMN ban_reason TEXT;
      ALTER TABLE users ADD COLUMN last_active_at TEXT;
      CREATE INDEX users_created ON users (created_at, id);
      CREATE INDEX users_name ON users (name COLLATE NOCASE, id);

      -- Sessions get an id staff can name (the token hash is never shown), the device and
      -- address they were opened from, and when they were last seen. A session opened by staff
      -- to view an account keeps the staff member's own session it came from, to return to.
      ALTER TABLE sessions ADD COLUMN id TEXT;
      ALTER TABLE sessions ADD COLUMN user_agent TEXT;
      ALTER TABLE sessions ADD COLUMN ip_address TEXT;
      ALTER TABLE sessions ADD COLUMN updated_at TEXT;
      ALTER TABLE sessions ADD COLUMN parent_token_hash TEXT;
      UPDATE sessions SET id = lower(hex(randomblob(16))), updated_at = created_at;
      CREATE UNIQUE INDEX sessions_id ON sessions (id);

      CREATE INDEX invites_created ON invites (created_at, id);
      CREATE INDEX invites_used_by ON invites (used_by);
      CREATE INDEX invites_invited_by ON invites (invited_by);
      CREATE INDEX plaid_items_status ON plaid_items (status);

      -- People who asked for access, oldest first; an invite sent from the list is remembered.
      CREATE TABLE waitlist (
        id TEXT PRIMARY KEY,
        email TEXT NOT NULL COLLATE NOCASE UNIQUE,
        created_at TEXT NOT NULL,
        invited_at TEXT,
        invite_id TEXT REFERENCES invites (id) ON DELETE SET NULL
      );
      CREATE INDEX waitlist_created ON waitlist (created_at, id);

      -- Every staff action, newest last by seq; the staff account may be gone (admin_id null).
      CREATE TABLE admin_audit (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        action TEXT NOT NULL,
        target_type TEXT NOT NULL CHECK (target_type IN ('USER', 'HOUSEHOLD', 'INVITE', 'WAITLIST', 'RELEASE')),
        target_id TEXT NOT NULL,
        admin_id TEXT REFERENCES users (id) ON DELETE SET NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX admin_audit_action ON admin_audit (action, seq);
      CREATE INDEX admin_audit_type ON admin_audit (target_type, seq);
      CREATE INDEX admin_audit_target ON admin_audit (target_type, target_id, seq);
      CREATE INDEX admin_audit_admin ON admin_audit (admin_id);

      -- A version is published once; reach counts the users who got it in the app.
      CREATE TABLE releases (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        version TEXT NOT NULL UNIQUE,
        title TEXT NOT NULL,
        markdown TEXT NOT NULL,
        link TEXT,
        published_at TEXT NOT NULL,
        published_by TEXT REFERENCES users (id) ON DELETE SET NULL,
        reach INTEGER NOT NULL DEFAULT 0
      );
      CREATE INDEX releases_publisher ON releases (published_by);

      -- What became of the e-mails sent (no address, no content: only what and when).
      CREATE TABLE email_events (
        id INTEGER PRIMARY KEY,
        kind TEXT NOT NULL CHECK (kind IN ('sent', 'bounced')),
        created_at TEXT NOT NULL
      );
      CREATE INDEX email_events_kind ON email_events (kind, created_at);
    `);
  },
};
