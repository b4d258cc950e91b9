import type { Migration } from '../db.js';

/**
 * Totals of the visible transactions by every one- and two-character piece of their searched
 * text (merchant, name and note in lower case), by account and by what the money rules look at.
 * A search of one or two characters matches a transaction exactly when its piece is there, so the
 * summary of such a search is a sum of a few hundred rows here instead of a scan of the ledger.
 * The empty piece holds the totals of every transaction. Kept by triggers, like the month totals.
 *
 * Replaces the short-search index of version 5, which SQLite could not read without the table
 * (it does not treat an index on a virtual column as covering).
 */
export const searchGrams: Migration = {
  version: 6,
  name: 'search grams',
  up(db) {
    const key = (row: string) => [
      `${row}.household_id`,
      `${row}.account_id`,
      `IFNULL(${row}.category, '')`,
      `IFNULL(${row}.plaid_category_detailed, '')`,
      `${row}.split_count > 0`,
      `${row}.pair_id IS NOT NULL`,
    ];
    // LIKE and lower() both fold ASCII letters only, so the pieces match what LIKE matches. Pieces
    // with the separator (char 31) are never searched for and are left out.
    const add = (row: 'NEW' | 'OLD', sign: 1 | -1) => {
      const [household, account, category, detailed, split, paired] = key(row);
      return `
        INSERT INTO ledger_gram_totals (household_id, gram, account_id, category, detailed, split, paired, count, cents, in_cents)
        WITH RECURSIVE
          position (n, text) AS (
            SELECT 1, lower(${row}.search_text) UNION ALL SELECT n + 1, text FROM position WHERE n < length(text)
          ),
          grams (gram) AS (
            SELECT substr(text, n, width) FROM position, (SELECT 1 AS width UNION ALL SELECT 2) UNION SELECT ''
          )
        SELECT ${household}, gram, ${account}, ${category}, ${detailed}, ${split}, ${paired},
               ${sign}, ${sign} * ${row}.amount_cents, ${sign} * MAX(${row}.amount_cents, 0)
          FROM grams WHERE instr(gram, char(31)) = 0
        ON CONFLICT DO UPDATE SET count = count + excluded.count, cents = cents + excluded.cents,
                                  in_cents = in_cents + excluded.in_cents;`;
    };
    const watched =
      'household_id, account_id, amount_cents, user_category, rule_category, plaid_category, plaid_category_detailed, split_count, pair_id, hidden, merchant_name, name, note';
    const newKey = key('NEW');
    const changed = [
      ...key('OLD').map((old, i) => `${old} IS NOT ${newKey[i]}`),
      'OLD.amount_cents IS NOT NEW.amount_cents',
      'OLD.hidden IS NOT NEW.hidden',
      'OLD.search_text IS NOT NEW.search_text',
    ].join(' OR ');

    db.exec(`
      DROP INDEX transactions_short_search;

      CREATE TABLE ledger_gram_totals (
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        -- One or two characters of the lower-case searched text; '' for every transaction.
        gram TEXT NOT NULL,
        account_id TEXT NOT NULL,
        category TEXT NOT NULL,
        detailed TEXT NOT NULL,
        split INTEGER NOT NULL,
        paired INTEGER NOT NULL,
        count INTEGER NOT NULL,
        cents INTEGER NOT NULL,
        -- Sum of the positive amounts.
        in_cents INTEGER NOT NULL,
        PRIMARY KEY (household_id, gram, account_id, category, detailed, split, paired)
      ) WITHOUT ROWID;

      CREATE TRIGGER ledger_grams_added AFTER INSERT ON transactions WHEN NEW.hidden = 0 BEGIN ${add('NEW', 1)}
      END;
      CREATE TRIGGER ledger_grams_removed AFTER DELETE ON transactions WHEN OLD.hidden = 0 BEGIN ${add('OLD', -1)}
      END;
      CREATE TRIGGER ledger_grams_left AFTER UPDATE OF ${watched} ON transactions
      WHEN OLD.hidden = 0 AND (${changed}) BEGIN ${add('OLD', -1)}
      END;
      CREATE TRIGGER ledger_grams_entered AFTER UPDATE OF ${watched} ON transactions
      WHEN NEW.hidden = 0 AND (${changed}) BEGIN ${add('NEW', 1)}
      END;
    `);

    // The transactions already stored, as the insert trigger would have added them.
    const [household, account, category, detailed, split, paired] = key('t');
    db.exec(`
      INSERT INTO ledger_gram_totals (household_id, gram, account_id, category, detailed, split, paired, count, cents, in_cents)
      WITH RECURSIVE
        searched (id, text) AS (SELECT rowid, lower(search_text) FROM transactions WHERE hidden = 0),
        position (id, text, n) AS (
          SELECT id, text, 1 FROM searched UNION ALL SELECT id, text, n + 1 FROM position WHERE n < length(text)
        ),
        grams (id, gram) AS (
          SELECT id, substr(text, n, width) FROM position, (SELECT 1 AS width UNION ALL SELECT 2)
          UNION SELECT id, '' FROM searched
        )
      SELECT ${household}, g.gram, ${account}, ${category}, ${detailed}, ${split}, ${paired},
             COUNT(*), SUM(t.amount_cents), SUM(MAX(t.amount_cents, 0))
        FROM grams g JOIN transactions t ON t.rowid = g.id
       WHERE instr(g.gram, char(31)) = 0
       GROUP BY 1, 2, 3, 4, 5, 6, 7;
    `);
  },
};
