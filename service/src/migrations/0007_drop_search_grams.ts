import type { Migration } from '../db.js';

/**
 * Drops the totals by one- and two-character pieces of the searched texts and the triggers that
 * kept them: every stored or changed transaction paid for dozens of upserts there, to serve one
 * shape of query. Short searches are summed from the transactions themselves.
 */
export const dropSearchGrams: Migration = {
  version: 7,
  name: 'drop search grams',
  up(db) {
    db.exec(`
      DROP TRIGGER IF EXISTS ledger_grams_added;
      DROP TRIGGER IF EXISTS ledger_grams_removed;
      DROP TRIGGER IF EXISTS ledger_grams_left;
      DROP TRIGGER IF EXISTS ledger_grams_entered;
      DROP TABLE IF EXISTS ledger_gram_totals;
    `);
  },
};
