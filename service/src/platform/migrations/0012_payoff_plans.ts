import type { Migration } from '../db.js';

/**
 * Debts and the payoff plan: the rate slices a bank reports for a card, the payment facts it
 * reports (overdue, last payment), and each household's stored plan with its custom order and
 * minimum-only debts.
 */
export const payoffPlans: Migration = {
  version: 12,
  name: 'payoff plans',
  up(db) {
    db.exec(`
      -- A card's rates by kind of balance ("purchase_apr", "cash_apr", ...), as the bank reports them.
      CREATE TABLE account_aprs (
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        type TEXT NOT NULL,
        apr_bps INTEGER NOT NULL CHECK (apr_bps >= 0),
        -- The part of the balance charged at this rate; null when the bank does not say.
        balance_subject_to_apr_cents INTEGER,
        PRIMARY KEY (account_id, position)
      );

      ALTER TABLE accounts ADD COLUMN is_overdue INTEGER CHECK (is_overdue IN (0, 1));
      ALTER TABLE accounts ADD COLUMN last_payment_cents INTEGER;
      ALTER TABLE accounts ADD COLUMN last_payment_date TEXT;

      -- The household's stored payoff plan.
      CREATE TABLE payoff_plans (
        household_id TEXT PRIMARY KEY REFERENCES households (id) ON DELETE CASCADE,
        strategy TEXT NOT NULL CHECK (strategy IN ('AVALANCHE', 'SNOWBALL', 'CUSTOM')),
        extra_cents INTEGER NOT NULL CHECK (extra_cents BETWEEN 0 AND 100000000),
        updated_at TEXT NOT NULL
      );

      -- A debt's place in the custom order (null: none) and whether it only ever gets its minimum.
      CREATE TABLE payoff_plan_debts (
        account_id TEXT PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        position INTEGER CHECK (position >= 0),
        minimum_only INTEGER NOT NULL DEFAULT 0 CHECK (minimum_only IN (0, 1))
      );
      CREATE INDEX payoff_plan_debts_household ON payoff_plan_debts (household_id);
    `);
  },
};
