import type { Migration } from '../db.js';

/**
 * Bank files imported into manual accounts. Each import is one record; the rows it added carry
 * its id, and every imported row keeps its identity in the file (`import_key`: the bank's FITID,
 * or the day, amount and occurrence number among identical rows), unique per account, so the
 * same or an overlapping file adds nothing twice. A hand-entered transaction the import matched
 * takes the row's identity and is listed in `transaction_import_matches`, so an undo gives it back.
 */
export const transactionImports: Migration = {
  version: 30,
  name: 'transaction imports',
  up(db) {
    db.exec(`
      CREATE TABLE transaction_imports (
        id TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        format TEXT NOT NULL CHECK (format IN ('OFX', 'QFX', 'QIF', 'CSV')),
        file_name TEXT NOT NULL,
        added_count INTEGER NOT NULL,
        matched_count INTEGER NOT NULL,
        duplicate_count INTEGER NOT NULL,
        first_date TEXT,
        last_date TEXT,
        created_by TEXT REFERENCES users (id) ON DELETE SET NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX transaction_imports_account ON transaction_imports (account_id, created_at);

      ALTER TABLE transactions ADD COLUMN import_id TEXT;
      ALTER TABLE transactions ADD COLUMN import_key TEXT;
      CREATE UNIQUE INDEX transactions_import_key ON transactions (account_id, import_key) WHERE import_key IS NOT NULL;
      CREATE INDEX transactions_import ON transactions (import_id) WHERE import_id IS NOT NULL;

      CREATE TABLE transaction_import_matches (
        import_id TEXT NOT NULL REFERENCES transaction_imports (id) ON DELETE CASCADE,
        transaction_id TEXT NOT NULL REFERENCES transactions (id) ON DELETE CASCADE,
        PRIMARY KEY (import_id, transaction_id)
      );
      CREATE INDEX transaction_import_matches_transaction ON transaction_import_matches (transaction_id);
    `);
  },
};
