import type { Migration } from '../db.js';

/**
 * Past balances are worked out when read, from today's balances walked back through the
 * transactions and from the manual values; the daily records they were drawn from go, and the
 * walk reads an account's amounts by day from an index alone.
 */
export const balancesOnRead: Migration = {
  version: 20,
  name: 'balances on read',
  up(db) {
    db.exec(`
      DROP TABLE daily_balances;
      CREATE INDEX transactions_account_amounts ON transactions (account_id, date, amount_cents);
    `);
  },
};
