import type { Migration } from '../db.js';

/**
 * Searches too short for the trigram index scan this index instead of the table: it holds the
 * searched texts (merchant, name, note, one unit separator apart) with every column the ledger's
 * summary groups by, so neither the scan nor the summary reads a table row.
 */
export const shortSearch: Migration = {
  version: 5,
  name: 'short search',
  up(db) {
    db.exec(`
      ALTER TABLE transactions ADD COLUMN search_text TEXT GENERATED ALWAYS AS
        (coalesce(merchant_name, '') || char(31) || name || char(31) || coalesce(note, '')) VIRTUAL;
      CREATE INDEX transactions_short_search ON transactions (
        household_id, hidden, search_text, account_id, category, plaid_category_detailed, split_count, pair_id,
        amount_cents
      );
    `);
  },
};
