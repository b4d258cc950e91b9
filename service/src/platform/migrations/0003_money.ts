import type { Migration } from '../db.js';

/**
 * Linked institutions, accounts (linked and manual), the debts that secure manual assets,
 * transactions and bank-link sessions. Money is integer cents, rates integer basis points,
 * calendar days "YYYY-MM-DD" texts, instants ISO 8601 texts in UTC.
 */
export const money: Migration = {
  version: 3,
  name: 'money',
  up(db) {
    db.exec(`
      -- One institution login of a household, as the bank-link flow created it.
      CREATE TABLE plaid_items (
        id TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        -- The ids the data provider knows the login and the institution by.
        plaid_item_id TEXT NOT NULL UNIQUE,
        institution_id TEXT NOT NULL,
        institution_name TEXT NOT NULL,
        status TEXT NOT NULL DEFAULT 'ACTIVE'
          CHECK (status IN ('ACTIVE', 'LOGIN_REQUIRED', 'PENDING_EXPIRATION', 'REVOKED')),
        consent_expires_at TEXT,
        new_accounts_available INTEGER NOT NULL DEFAULT 0 CHECK (new_accounts_available IN (0, 1)),
        -- Accounts the institution offers that are not shared yet (JSON array), added when the
        -- user relinks with account selection.
        available_accounts TEXT NOT NULL DEFAULT '[]',
        last_synced_at TEXT,
        -- Its accounts' generator seeds derive from this one.
        generator_seed TEXT NOT NULL,
        created_by TEXT REFERENCES users (id) ON DELETE SET NULL,
        created_at TEXT NOT NULL
      );
      CREATE INDEX plaid_items_household ON plaid_items (household_id, created_at);

      -- Accounts at a linked institution (item_id set) and manual accounts (manual_kind set).
      CREATE TABLE accounts (
        id TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        item_id TEXT REFERENCES plaid_items (id) ON DELETE CASCADE,
        plaid_account_id TEXT UNIQUE,
        name TEXT NOT NULL,
        mask TEXT,
        type TEXT NOT NULL,
        subtype TEXT,
        -- For debts the amount owed, as a positive number; null when no value is known.
        current_cents INTEGER,
        available_cents INTEGER,
        interest_rate_bps INTEGER,
        manual_kind TEXT CHECK (manual_kind IN ('CASH', 'PROPERTY', 'VEHICLE', 'CRYPTO', 'LOAN', 'OTHER')),
        balance_mode TEXT CHECK (balance_mode IN ('LEDGER', 'VALUATION')),
        -- CREDIT, MORTGAGE, STUDENT, AUTO or LOAN for a debt, when known.
        debt_kind TEXT CHECK (debt_kind IN ('CREDIT', 'MORTGAGE', 'STUDENT', 'AUTO', 'LOAN')),
        -- PROPERTY: address, city, state, postalCode; VEHICLE: year, make, model, bodyType (JSON).
        details TEXT,
        -- Seed of a linked account's generated transaction history.
        generator_seed TEXT,
        created_at TEXT NOT NULL,
        CHECK ((item_id IS NULL) = (manual_kind IS NOT NULL)),
        CHECK ((manual_kind IS NULL) = (balance_mode IS NULL))
      );
      CREATE INDEX accounts_household ON accounts (household_id, created_at);
      CREATE INDEX accounts_item ON accounts (item_id);

      -- A debt that secures a manual asset (a mortgage on a house, a loan on a car).
      CREATE TABLE secured_debts (
        asset_account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        debt_account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        PRIMARY KEY (asset_account_id, debt_account_id),
        CHECK (asset_account_id <> debt_account_id)
      );
      CREATE INDEX secured_debts_debt ON secured_debts (debt_account_id);

      CREATE TABLE transactions (
        id TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        origin TEXT NOT NULL CHECK (origin IN ('PLAID', 'MANUAL')),
        -- The provider's id of a linked transaction; stable across syncs and resyncs.
        plaid_transaction_id TEXT UNIQUE,
        date TEXT NOT NULL,
        authorized_date TEXT,
        authorized_datetime TEXT,
        -- Signed: negative is money out of the account, positive money in.
        amount_cents INTEGER NOT NULL,
        name TEXT NOT NULL,
        merchant_name TEXT,
        merchant_key TEXT,
        logo_url TEXT,
        website TEXT,
        payment_channel TEXT,
        original_description TEXT,
        -- JSON: location {address, storeNumber, city, region, postalCode}; counterparties [{name, type, logoUrl}].
        location TEXT,
        counterparties TEXT,
        -- The provider's category (primary and detailed code) and the household's own choice.
        plaid_category TEXT,
        plaid_category_detailed TEXT,
        user_category TEXT,
        pending INTEGER NOT NULL DEFAULT 0 CHECK (pending IN (0, 1)),
        hidden INTEGER NOT NULL DEFAULT 0 CHECK (hidden IN (0, 1)),
        note TEXT,
        created_at TEXT NOT NULL
      );
      -- The ledger: a household's transactions by day, newest first, optionally of one account.
      CREATE INDEX transactions_household_date ON transactions (household_id, date, id);
      CREATE INDEX transactions_account_date ON transactions (account_id, date, id);
      CREATE INDEX transactions_household_merchant ON transactions (household_id, merchant_key);

      -- One bank-link attempt. Only the SHA-256 hash of the link token is stored.
      CREATE TABLE link_sessions (
        token_hash TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
        kind TEXT NOT NULL CHECK (kind IN ('new', 'relink')),
        -- The item being relinked, or the item a new link created.
        item_id TEXT REFERENCES plaid_items (id) ON DELETE SET NULL,
        account_selection INTEGER NOT NULL DEFAULT 0 CHECK (account_selection IN (0, 1)),
        status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'linked', 'failed')),
        used INTEGER NOT NULL DEFAULT 0 CHECK (used IN (0, 1)),
        created_at TEXT NOT NULL,
        expires_at TEXT NOT NULL
      );
      CREATE INDEX link_sessions_household ON link_sessions (household_id);
      CREATE INDEX link_sessions_item ON link_sessions (item_id);
    `);
  },
};
