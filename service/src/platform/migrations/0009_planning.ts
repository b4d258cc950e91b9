import type { Migration } from '../db.js';

/**
 * Planning: recurring streams detected from a household's transactions (with the user's
 * lifecycle marks and dismissed flags), the charges that make each stream, the user's own
 * forecast entries, and daily balance records of accounts for the net-worth history.
 */
export const planning: Migration = {
  version: 9,
  name: 'planning',
  up(db) {
    db.exec(`
      -- A charge or deposit that repeats at one account. The detection columns are rewritten by
      -- every detection; lifecycle, cancel_* and dismissed_flags belong to the user and survive it.
      CREATE TABLE recurring_streams (
        id TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        merchant_key TEXT NOT NULL,
        label TEXT NOT NULL,
        direction TEXT NOT NULL CHECK (direction IN ('OUTFLOW', 'INFLOW')),
        frequency TEXT NOT NULL
          CHECK (frequency IN ('UNKNOWN', 'WEEKLY', 'BIWEEKLY', 'SEMI_MONTHLY', 'MONTHLY', 'ANNUALLY')),
        -- Magnitudes (never negative); the direction gives the sign.
        average_cents INTEGER NOT NULL,
        last_cents INTEGER NOT NULL,
        first_date TEXT NOT NULL,
        last_date TEXT NOT NULL,
        predicted_next_date TEXT,
        missing_since TEXT,
        charge_count INTEGER NOT NULL,
        plaid_status TEXT NOT NULL CHECK (plaid_status IN ('EARLY_DETECTION', 'MATURE', 'TOMBSTONED')),
        lifecycle TEXT NOT NULL DEFAULT 'ACTIVE' CHECK (lifecycle IN ('ACTIVE', 'CANCELLING', 'CANCELLED')),
        cancel_effective TEXT,
        cancel_note TEXT,
        cancelled_at TEXT,
        -- JSON array of flag keys the user dismissed.
        dismissed_flags TEXT NOT NULL DEFAULT '[]',
        detected_at TEXT NOT NULL,
        UNIQUE (household_id, account_id, merchant_key, direction, frequency)
      );
      CREATE INDEX recurring_streams_account ON recurring_streams (account_id);

      CREATE TABLE recurring_stream_charges (
        stream_id TEXT NOT NULL REFERENCES recurring_streams (id) ON DELETE CASCADE,
        transaction_id TEXT NOT NULL REFERENCES transactions (id) ON DELETE CASCADE,
        PRIMARY KEY (stream_id, transaction_id)
      ) WITHOUT ROWID;
      CREATE INDEX recurring_stream_charges_transaction ON recurring_stream_charges (transaction_id);

      -- When streams were last detected for a household.
      CREATE TABLE recurring_detections (
        household_id TEXT PRIMARY KEY REFERENCES households (id) ON DELETE CASCADE,
        detected_at TEXT NOT NULL
      );

      -- A payment or deposit the user planned on an account, or the user's change of one
      -- predicted occurrence (id "<stream id>:<YYYY-MM-DD>").
      CREATE TABLE forecast_entries (
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        id TEXT NOT NULL,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        label TEXT NOT NULL,
        date TEXT NOT NULL,
        amount_cents INTEGER NOT NULL,
        created_at TEXT NOT NULL,
        PRIMARY KEY (account_id, id)
      );

      -- The balance of an account at the end of a day, as reported (debts: the amount owed).
      CREATE TABLE daily_balances (
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        date TEXT NOT NULL,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        balance_cents INTEGER NOT NULL,
        PRIMARY KEY (account_id, date)
      ) WITHOUT ROWID;
      -- The household's records by day, with the balance, so the net-worth history reads the index alone.
      CREATE INDEX daily_balances_household ON daily_balances (household_id, date, account_id, balance_cents);

      -- Stream detection groups a household's transactions by merchant, account and direction and
      -- reads only what this index holds, not the rows themselves.
      CREATE INDEX transactions_streams ON transactions (
        household_id, merchant_key, account_id, date, amount_cents, hidden, pair_id, split_count, category, plaid_category_detailed
      ) WHERE merchant_key IS NOT NULL;
    `);
  },
};
