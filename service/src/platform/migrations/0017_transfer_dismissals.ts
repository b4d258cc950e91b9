import type { Migration } from '../db.js';

/**
 * Transfer halves the household said are not one transfer (it unpaired them, or left an outflow
 * unpaired in the review): pairing and the review pass over these two from then on.
 */
export const transferDismissals: Migration = {
  version: 17,
  name: 'transfer dismissals',
  up(db) {
    db.exec(`
      CREATE TABLE transfer_dismissals (
        outflow_id TEXT NOT NULL REFERENCES transactions (id) ON DELETE CASCADE,
        inflow_id TEXT NOT NULL REFERENCES transactions (id) ON DELETE CASCADE,
        household_id TEXT NOT NULL REFERENCES households (id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        PRIMARY KEY (outflow_id, inflow_id)
      );
      CREATE INDEX transfer_dismissals_inflow ON transfer_dismissals (inflow_id);
    `);
  },
};
