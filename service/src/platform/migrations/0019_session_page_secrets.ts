import type { Migration } from '../db.js';

/**
 * The second half of a cookie session: the hash of the secret the browser build's page holds
 * and sends with every request beside the cookie. Sessions opened before have none, so their
 * cookies sign in no more.
 */
export const sessionPageSecrets: Migration = {
  version: 19,
  name: 'session page secrets',
  up(db) {
    db.exec('ALTER TABLE sessions ADD COLUMN page_secret_hash TEXT');
  },
};
