// The owner's changes to a household: its name, its members' access, removals and the transfer
// of ownership. Callers check that the one asking owns the household, inside the same
// transaction as the change.

import type { Db } from '../platform/db.js';
import { HttpError } from '../platform/errors.js';
import { MAX_HOUSEHOLD_NAME, type GrantedRole, type HouseholdRole } from './schemas.js';

export const NO_SUCH_MEMBER = 'No such member in this household.';

/** The name as stored: trimmed, not empty, at most 60 characters, no control characters. */
export function householdName(raw: string): string {
  const name = raw.trim();
  if (name === '') throw new HttpError(400, 'Household name cannot be empty.');
  if (name.length > MAX_HOUSEHOLD_NAME) {
    throw new HttpError(400, `Keep the household name to ${String(MAX_HOUSEHOLD_NAME)} characters.`);
  }
  if (/[\p{Cc}\p{Cf}\p{Cs}]/u.test(name)) {
    throw new HttpError(400, 'Household names cannot contain control or formatting characters.');
  }
  return name;
}

export function renameHousehold(db: Db, householdId: string, name: string): void {
  db.prepare('UPDATE households SET name = ? WHERE id = ?').run(name, householdId);
}

/** The role of `userId` in the household; a 404 for anyone else, members of other households too. */
function roleOf(db: Db, householdId: string, userId: string): HouseholdRole {
  const role = db
    .prepare('SELECT role FROM household_members WHERE household_id = ? AND user_id = ?')
    .pluck()
    .get(householdId, userId) as HouseholdRole | undefined;
  if (!role) throw new HttpError(404, NO_SUCH_MEMBER);
  return role;
}

/** Refuses a change of the owner's own place: it passes on only with a transfer. */
function refuseOwner(db: Db, householdId: string, userId: string, message: string): void {
  if (roleOf(db, householdId, userId) === 'OWNER') throw new HttpError(403, message);
}

export function setMemberRole(db: Db, householdId: string, userId: string, role: GrantedRole): void {
  refuseOwner(
    db,
    householdId,
    userId,
    "The owner's access can't be changed. Transfer ownership to someone else first.",
  );
  db.prepare('UPDATE household_members SET role = ? WHERE household_id = ? AND user_id = ?').run(
    role,
    householdId,
    userId,
  );
}

/**
 * Ends a member's access. Their account stays, and so does everything they added; their open
 * sessions find no household from their next request on.
 */
export function removeMember(db: Db, householdId: string, userId: string): void {
  refuseOwner(
    db,
    householdId,
    userId,
    "The owner can't be removed. Transfer ownership to someone else first.",
  );
  db.prepare('DELETE FROM household_members WHERE household_id = ? AND user_id = ?').run(householdId, userId);
}

/** Makes `userId` the owner; the former owner keeps edit access. */
export function transferOwnership(db: Db, householdId: string, ownerId: string, userId: string): void {
  if (roleOf(db, householdId, userId) === 'OWNER') throw new HttpError(400, 'You already own the household.');
  // One owner at a time: the former owner steps down first.
  db.prepare("UPDATE household_members SET role = 'MEMBER' WHERE household_id = ? AND user_id = ?").run(
    householdId,
    ownerId,
  );
  db.prepare("UPDATE household_members SET role = 'OWNER' WHERE household_id = ? AND user_id = ?").run(
    householdId,
    userId,
  );
}
