import type { Migration } from '../db.js';

/**
 * The ledger's index of a category's pages also holds the split count: the unsplit transactions
 * of a category (or without one) are counted and paged from the index alone, without reading
 * each row to see whether it is split.
 */
export const categoryLedgerSplit: Migration = {
  version: 13,
  name: 'category ledger split',
  up(db) {
    db.exec(`
      DROP INDEX transactions_category_ledger;
      CREATE INDEX transactions_category_ledger ON transactions (household_id, hidden, category, split_count, date, id);
    `);
    // A database analysed before (sqlite_stat1) gets statistics for the new index too: without
    // them the planner would take it for the most selective index of the table.
    if (db.prepare("SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_stat1'").get()) db.exec('ANALYZE transactions_category_ledger');
  },
};
