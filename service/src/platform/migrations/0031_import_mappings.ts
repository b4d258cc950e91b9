import type { Migration } from '../db.js';

/** The CSV column mapping last used for an account's imports (JSON), offered again next time. */
export const importMappings: Migration = {
  version: 31,
  name: 'import mappings',
  up(db) {
    db.exec(`
      CREATE TABLE import_mappings (
        account_id TEXT PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
        mapping TEXT NOT NULL,
        updated_at TEXT NOT NULL
      );
    `);
  },
};
