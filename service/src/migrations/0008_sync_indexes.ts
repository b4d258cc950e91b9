import type { Migration } from '../db.js';

/**
 * Indexes that let a sync and the transfer review read only what they concern.
 *
 * Pending transactions (a few days' worth per account), which each sync settles.
 *
 * Transfer candidates: visible, unsplit, unpaired transactions with a nonzero amount whose
 * category pair means a transfer, by amount and day. Pairing looks up the other half of an
 * outflow here by its amount and a few days around its date, and the transfer review reads only
 * these entries, not the whole ledger. The condition is the one the pairing queries state.
 */
export const syncIndexes: Migration = {
  version: 8,
  name: 'sync indexes',
  up(db) {
    db.exec(`
      CREATE INDEX transactions_pending ON transactions (account_id, date) WHERE pending = 1;

      CREATE INDEX transactions_transfer_candidates ON transactions (household_id, amount_cents, date, account_id)
       WHERE hidden = 0 AND pair_id IS NULL AND split_count = 0 AND amount_cents <> 0
         AND (category IN ('TRANSFER_IN', 'TRANSFER_OUT')
              OR (category = 'LOAN_PAYMENTS'
                  AND plaid_category_detailed IN ('LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', 'LOAN_PAYMENTS_OTHER_PAYMENT')));
    `);
  },
};
