import type { Migration } from '../db.js';

/**
 * Household invites: one open invite per address and household (inviting the address again
 * replaces it), and the look-up of an address's open invites when its account signs in.
 */
export const householdInvites: Migration = {
  version: 24,
  name: 'household invites',
  up(db) {
    db.exec(`
      -- Older open invites to an address that has a newer one in the same household are revoked.
      UPDATE invites SET revoked_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now')
       WHERE kind = 'household' AND used_at IS NULL AND revoked_at IS NULL AND email IS NOT NULL
         AND EXISTS (
           SELECT 1 FROM invites AS newer
            WHERE newer.kind = 'household' AND newer.household_id = invites.household_id
              AND newer.email = invites.email AND newer.used_at IS NULL AND newer.revoked_at IS NULL
              AND (newer.created_at > invites.created_at
                   OR (newer.created_at = invites.created_at AND newer.id > invites.id)));

      CREATE UNIQUE INDEX invites_open_household_email ON invites (household_id, email)
        WHERE kind = 'household' AND used_at IS NULL AND revoked_at IS NULL;
      CREATE INDEX invites_open_email ON invites (email)
        WHERE kind = 'household' AND used_at IS NULL AND revoked_at IS NULL;
    `);
  },
};
