import type { Migration } from '../db.js';

/** The merchant key of 0004: lower case, runs of anything but letters and digits as "-". */
function merchantKey(name: string): string | null {
  const key = name
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, '-')
    .replace(/^-+|-+$/g, '');
  return key === '' ? null : key;
}

/**
 * The ledger: the household's own categories, merchant rules, split parts and transfer pairs,
 * the effective category of a transaction, a substring search index, and the indexes the
 * ledger's filters, pages and summary read.
 */
export const ledger: Migration = {
  version: 4,
  name: 'ledger',
  up(db) {
    db.exec(`
      -- The category a merchant rule gives the transaction (null when no rule covers its merchant).
      ALTER TABLE transactions ADD COLUMN rule_category TEXT;
      -- Both halves of a matched transfer carry the same pair id.
      ALTER TABLE transactions ADD COLUMN pair_id TEXT;
      -- Number of split parts; kept by the triggers on transaction_splits.
      ALTER TABLE transactions ADD COLUMN split_count INTEGER NOT NULL DEFAULT 0;
      -- The effective category: the household's own choice, else its merchant rule's, else the bank's.
      ALTER TABLE transactions ADD COLUMN category TEXT
        GENERATED ALWAYS AS (COALESCE(user_category, rule_category, plaid_category)) VIRTUAL;

      -- A household's own category names (names that are not the provider's codes).
      CREATE TABLE categories (
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        name TEXT NOT NULL,
        created_at TEXT NOT NULL,
        PRIMARY KEY (household_id, name)
      );

      -- One merchant routed to one category, for the transactions there and every later one.
      CREATE TABLE rules (
        id TEXT PRIMARY KEY,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        merchant_key TEXT NOT NULL,
        label TEXT NOT NULL,
        category TEXT NOT NULL,
        created_at TEXT NOT NULL,
        UNIQUE (household_id, merchant_key)
      );
      CREATE INDEX rules_household_category ON rules (household_id, category);

      -- The parts a transaction's amount is split into; each amount has the transaction's sign.
      CREATE TABLE transaction_splits (
        transaction_id TEXT NOT NULL REFERENCES transactions (id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        category TEXT,
        amount_cents INTEGER NOT NULL,
        PRIMARY KEY (transaction_id, position)
      );
      CREATE INDEX transaction_splits_category ON transaction_splits (household_id, category);

      CREATE TRIGGER transaction_splits_added AFTER INSERT ON transaction_splits BEGIN
        UPDATE transactions SET split_count = split_count + 1 WHERE id = NEW.transaction_id;
      END;
      CREATE TRIGGER transaction_splits_removed AFTER DELETE ON transaction_splits BEGIN
        UPDATE transactions SET split_count = split_count - 1 WHERE id = OLD.transaction_id;
      END;

      -- Substring search over the texts of a transaction (three characters or more), keyed by the
      -- transactions' rowids. A VACUUM may renumber those rowids: rebuild the index after one with
      -- INSERT INTO transaction_search (transaction_search) VALUES ('rebuild').
      CREATE VIRTUAL TABLE transaction_search USING fts5 (
        name, merchant_name, note,
        content = 'transactions', content_rowid = 'rowid', tokenize = 'trigram'
      );
      CREATE TRIGGER transactions_search_added AFTER INSERT ON transactions BEGIN
        INSERT INTO transaction_search (rowid, name, merchant_name, note)
        VALUES (NEW.rowid, NEW.name, NEW.merchant_name, NEW.note);
      END;
      CREATE TRIGGER transactions_search_removed AFTER DELETE ON transactions BEGIN
        INSERT INTO transaction_search (transaction_search, rowid, name, merchant_name, note)
        VALUES ('delete', OLD.rowid, OLD.name, OLD.merchant_name, OLD.note);
      END;
      CREATE TRIGGER transactions_search_changed AFTER UPDATE OF name, merchant_name, note ON transactions
      WHEN OLD.name IS NOT NEW.name OR OLD.merchant_name IS NOT NEW.merchant_name OR OLD.note IS NOT NEW.note BEGIN
        INSERT INTO transaction_search (transaction_search, rowid, name, merchant_name, note)
        VALUES ('delete', OLD.rowid, OLD.name, OLD.merchant_name, OLD.note);
        INSERT INTO transaction_search (rowid, name, merchant_name, note)
        VALUES (NEW.rowid, NEW.name, NEW.merchant_name, NEW.note);
      END;
      INSERT INTO transaction_search (transaction_search) VALUES ('rebuild');

      -- Pages of the ledger, newest or oldest first, of the household or of one account;
      -- hidden transactions are left out by the index itself.
      DROP INDEX transactions_household_date;
      DROP INDEX transactions_account_date;
      CREATE INDEX transactions_ledger ON transactions (household_id, hidden, date, id);
      CREATE INDEX transactions_account_ledger ON transactions (account_id, hidden, date, id);
      -- The summary of one account's transactions groups them by category, detailed code, split
      -- count and pair and sums their amounts: in this order the groups come from the index alone.
      -- (The household's summary reads the month totals below.)
      CREATE INDEX transactions_account_summary ON transactions (
        account_id, hidden, category, plaid_category_detailed, split_count, pair_id, amount_cents, date
      );
      -- Pages of one category (unsplit transactions; split ones are found by their parts).
      CREATE INDEX transactions_category_ledger ON transactions (household_id, hidden, category, date, id);
      -- Split transactions, from which the summary reads their parts.
      CREATE INDEX transactions_split ON transactions (household_id, hidden, date) WHERE split_count > 0;
      CREATE INDEX transactions_user_category ON transactions (household_id, user_category)
        WHERE user_category IS NOT NULL;
      CREATE INDEX transactions_pair ON transactions (pair_id) WHERE pair_id IS NOT NULL;
      -- A merchant's transactions (rules), and the merchants with their names and counts.
      DROP INDEX transactions_household_merchant;
      CREATE INDEX transactions_merchant ON transactions (household_id, merchant_key, hidden, merchant_name);
    `);

    // Month totals of the visible transactions, by what the money rules look at: the summary of
    // whole months reads these instead of every transaction. Kept by triggers; '' stands for a
    // missing category or detailed code (no category name is empty).
    const key = (row: 'NEW' | 'OLD') =>
      `${row}.household_id, substr(${row}.date, 1, 7), IFNULL(${row}.category, ''), IFNULL(${row}.plaid_category_detailed, ''),
       ${row}.split_count > 0, ${row}.pair_id IS NOT NULL`;
    const add = (row: 'NEW' | 'OLD', sign: 1 | -1) => `
        INSERT INTO ledger_month_totals (household_id, month, category, detailed, split, paired, count, cents, in_cents)
        VALUES (${key(row)}, ${sign}, ${sign} * ${row}.amount_cents, ${sign} * MAX(${row}.amount_cents, 0))
        ON CONFLICT DO UPDATE SET count = count + excluded.count, cents = cents + excluded.cents,
                                  in_cents = in_cents + excluded.in_cents;`;
    const watched = 'household_id, date, amount_cents, user_category, rule_category, plaid_category, plaid_category_detailed, split_count, pair_id, hidden';
    const changed = watched
      .split(', ')
      .map((column) => `OLD.${column} IS NOT NEW.${column}`)
      .join(' OR ');
    db.exec(`
      CREATE TABLE ledger_month_totals (
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        month TEXT NOT NULL,
        category TEXT NOT NULL,
        detailed TEXT NOT NULL,
        split INTEGER NOT NULL,
        paired INTEGER NOT NULL,
        count INTEGER NOT NULL,
        cents INTEGER NOT NULL,
        -- Sum of the positive amounts.
        in_cents INTEGER NOT NULL,
        PRIMARY KEY (household_id, month, category, detailed, split, paired)
      ) WITHOUT ROWID;

      CREATE TRIGGER ledger_totals_added AFTER INSERT ON transactions WHEN NEW.hidden = 0 BEGIN ${add('NEW', 1)}
      END;
      CREATE TRIGGER ledger_totals_removed AFTER DELETE ON transactions WHEN OLD.hidden = 0 BEGIN ${add('OLD', -1)}
      END;
      CREATE TRIGGER ledger_totals_left AFTER UPDATE OF ${watched} ON transactions
      WHEN OLD.hidden = 0 AND (${changed}) BEGIN ${add('OLD', -1)}
      END;
      CREATE TRIGGER ledger_totals_entered AFTER UPDATE OF ${watched} ON transactions
      WHEN NEW.hidden = 0 AND (${changed}) BEGIN ${add('NEW', 1)}
      END;

      INSERT INTO ledger_month_totals (household_id, month, category, detailed, split, paired, count, cents, in_cents)
      SELECT household_id, substr(date, 1, 7), IFNULL(category, ''), IFNULL(plaid_category_detailed, ''), split_count > 0,
             pair_id IS NOT NULL, COUNT(*), SUM(amount_cents), SUM(MAX(amount_cents, 0))
        FROM transactions WHERE hidden = 0
       GROUP BY 1, 2, 3, 4, 5, 6;
    `);

    // Merchant keys are now "blue-bottle-coffee" rather than "blue bottle coffee".
    const rows = db
      .prepare('SELECT id, merchant_name FROM transactions WHERE merchant_name IS NOT NULL')
      .all() as Array<{ id: string; merchant_name: string }>;
    const update = db.prepare('UPDATE transactions SET merchant_key = ? WHERE id = ?');
    for (const row of rows) update.run(merchantKey(row.merchant_name), row.id);
  },
};
