import type { Migration } from '../db.js';

/**
 * What a debt account owes each month and when: the liability details of a card or loan, linked
 * or manual. The rate and the debt kind already live on the account.
 */
export const accountLiabilities: Migration = {
  version: 10,
  name: 'account liabilities',
  up(db) {
    db.exec(`
      ALTER TABLE accounts ADD COLUMN minimum_payment_cents INTEGER CHECK (minimum_payment_cents >= 0);
      ALTER TABLE accounts ADD COLUMN next_due_date TEXT;
      ALTER TABLE accounts ADD COLUMN origination_principal_cents INTEGER CHECK (origination_principal_cents >= 0);
      ALTER TABLE accounts ADD COLUMN expected_payoff_date TEXT;
    `);
  },
};
