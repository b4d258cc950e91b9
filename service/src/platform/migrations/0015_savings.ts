import type { Migration } from '../db.js';

/** Savings goals in priority order, and the accounts that form a household's savings pool. */
export const savings: Migration = {
  version: 15,
  name: 'savings goals and pool',
  up(db) {
    db.exec(`
      -- A goal the pool fills in order of position (ascending), the first before the second.
      CREATE TABLE savings_goals (
        id TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        name TEXT NOT NULL,
        target_cents INTEGER NOT NULL CHECK (target_cents > 0),
        target_date TEXT,
        position INTEGER NOT NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX savings_goals_household ON savings_goals (household_id, position);

      -- An account whose balance counts towards the household's savings pool.
      CREATE TABLE savings_pool_accounts (
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        PRIMARY KEY (household_id, account_id)
      ) WITHOUT ROWID;
      CREATE INDEX savings_pool_accounts_account ON savings_pool_accounts (account_id);
    `);
  },
};
