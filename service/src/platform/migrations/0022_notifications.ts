import type { Migration } from '../db.js';

/**
 * Notifications per member, newest first by `seq`; a notification raised by an event carries
 * the event's key, so the same event never notifies a member twice. Preferences per member and
 * kind (a kind without a row takes its default).
 */
export const notifications: Migration = {
  version: 22,
  name: 'notifications',
  up(db) {
    db.exec(`
      CREATE TABLE notifications (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        grp TEXT NOT NULL,
        title TEXT NOT NULL,
        body TEXT NOT NULL,
        detail_markdown TEXT,
        detail_link TEXT,
        href TEXT,
        event_key TEXT,
        created_at TEXT NOT NULL,
        read_at TEXT
      );
      CREATE INDEX notifications_user ON notifications (user_id, seq);
      CREATE INDEX notifications_user_group ON notifications (user_id, grp, seq);
      CREATE INDEX notifications_user_unread ON notifications (user_id, grp, seq) WHERE read_at IS NULL;
      CREATE UNIQUE INDEX notifications_event ON notifications (user_id, event_key) WHERE event_key IS NOT NULL;

      CREATE TABLE notification_preferences (
        user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        in_app INTEGER NOT NULL CHECK (in_app IN (0, 1)),
        email INTEGER NOT NULL CHECK (email IN (0, 1)),
        PRIMARY KEY (user_id, kind)
      ) WITHOUT ROWID;
    `);
  },
};
