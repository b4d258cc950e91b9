import type { Migration } from '../db.js';

/**
 * Profile pictures, the two-step key of a setup that is waiting for its first code, and who has
 * finished (or skipped) the product tour. Accounts that exist when this runs have used the app
 * already, so they count as having finished the tour.
 */
export const profile: Migration = {
  version: 26,
  name: 'profile',
  up(db) {
    db.exec(`
      -- The authenticator key of a two-step setup until its first code confirms it.
      ALTER TABLE users ADD COLUMN two_factor_pending_secret TEXT;

      -- One picture per user, kept as uploaded (its type read from its bytes) with the square
      -- the user framed; the id is random and is the picture's address.
      CREATE TABLE profile_pictures (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL UNIQUE REFERENCES users (id) ON DELETE CASCADE,
        content_type TEXT NOT NULL CHECK (content_type IN ('image/jpeg', 'image/png', 'image/webp')),
        bytes BLOB NOT NULL,
        width INTEGER NOT NULL,
        height INTEGER NOT NULL,
        crop_left INTEGER NOT NULL,
        crop_top INTEGER NOT NULL,
        crop_side INTEGER NOT NULL,
        created_at TEXT NOT NULL
      );

      CREATE TABLE tour_completions (
        user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
        completed_at TEXT NOT NULL
      );
      INSERT INTO tour_completions (user_id, completed_at) SELECT id, updated_at FROM users;
    `);
  },
};
