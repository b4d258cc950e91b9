import type { Db } from '../platform/db.js';
import type { Household, HouseholdInvite, HouseholdMember, HouseholdRole } from './schemas.js';

export type { Household, HouseholdInvite, HouseholdMember, HouseholdRole } from './schemas.js';

/** The household of `userId`, or null when the user belongs to none. */
export function findHouseholdOf(db: Db, userId: string): Household | null {
  const own = db
    .prepare(
      `SELECT h.id, h.name, h.created_at, m.role FROM household_members m JOIN households h ON h.id = m.household_id
        WHERE m.user_id = ?`,
    )
    .get(userId) as
    { id: string; name: string; created_at: string; role: HouseholdRole } | undefined;
  if (!own) return null;

  const members = db
    .prepare(
      `SELECT u.id AS userId, u.name, u.email, m.role, m.joined_at AS joinedAt
         FROM household_members m JOIN users u ON u.id = m.user_id
        WHERE m.household_id = ?
        ORDER BY m.role = 'OWNER' DESC, m.joined_at, u.name COLLATE NOCASE, u.id`,
    )
    .all(own.id) as HouseholdMember[];
  const invites = db
    .prepare(
      `SELECT id, email, role, expires_at AS expiresAt FROM invites
        WHERE household_id = ? AND kind = 'household' AND used_at IS NULL AND revoked_at IS NULL
        ORDER BY created_at, rowid`,
    )
    .all(own.id) as HouseholdInvite[];

  return {
    householdId: own.id,
    name: own.name,
    createdAt: own.created_at,
    viewerRole: own.role,
    viewerUserId: userId,
    members,
    invites,
  };
}
