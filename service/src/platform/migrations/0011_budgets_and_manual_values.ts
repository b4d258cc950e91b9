import type { Migration } from '../db.js';

/**
 * Monthly category limits, the value history of manual accounts that track a value, and the
 * opening balance of manual accounts that follow their own register.
 */
export const budgetsAndManualValues: Migration = {
  version: 11,
  name: 'budgets and manual values',
  up(db) {
    db.exec(`
      -- A category's monthly limit from one month on, until a later row of the same category.
      -- A null limit ends the budget from that month on.
      CREATE TABLE budgets (
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        category TEXT NOT NULL,
        from_month TEXT NOT NULL,
        limit_cents INTEGER CHECK (limit_cents > 0),
        updated_at TEXT NOT NULL,
        PRIMARY KEY (household_id, category, from_month)
      ) WITHOUT ROWID;

      -- The values entered for a VALUATION manual account, at most one per day; the latest is its balance.
      CREATE TABLE account_values (
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        date TEXT NOT NULL,
        value_cents INTEGER NOT NULL CHECK (value_cents >= 0),
        created_at TEXT NOT NULL,
        PRIMARY KEY (account_id, date)
      ) WITHOUT ROWID;

      -- A LEDGER manual account's balance is its opening balance plus its register (for a debt, the
      -- amount owed: the opening balance less the register).
      ALTER TABLE accounts ADD COLUMN opening_balance_cents INTEGER;
      ALTER TABLE accounts ADD COLUMN opening_date TEXT;

      -- Accounts from before: a VALUATION account's balance becomes its first value entry, and a
      -- LEDGER account keeps its balance through the opening balance its register leaves.
      INSERT INTO account_values (account_id, date, value_cents, created_at)
      SELECT id, substr(created_at, 1, 10), current_cents, created_at FROM accounts
       WHERE manual_kind IS NOT NULL AND balance_mode = 'VALUATION' AND current_cents IS NOT NULL AND current_cents >= 0;
      UPDATE accounts
         SET opening_date = substr(created_at, 1, 10),
             opening_balance_cents = IFNULL(current_cents, 0) + (CASE WHEN type IN ('credit', 'loan') THEN 1 ELSE -1 END) *
               IFNULL((SELECT SUM(amount_cents) FROM transactions t WHERE t.account_id = accounts.id), 0)
       WHERE manual_kind IS NOT NULL AND balance_mode = 'LEDGER';
    `);
  },
};
