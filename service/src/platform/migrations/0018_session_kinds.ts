import type { Migration } from '../db.js';

/**
 * How a session's token travels: as a bearer token ('bearer') or only in the browser build's
 * HttpOnly cookie ('cookie'). A token is accepted only the way its session was opened for.
 * Sessions from before are bearer sessions.
 */
export const sessionKinds: Migration = {
  version: 18,
  name: 'session kinds',
  up(db) {
    db.exec(`ALTER TABLE sessions ADD COLUMN kind TEXT NOT NULL DEFAULT 'bearer' CHECK (kind IN ('bearer', 'cookie'))`);
  },
};
