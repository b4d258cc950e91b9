import type { FastifyRequest } from 'fastify';
import { HttpError } from '../platform/errors.js';
import type { HouseholdRole } from './schemas.js';
import { requireUser, type SignedIn } from '../auth/sessions.js';

export interface HouseholdAccess extends SignedIn {
  householdId: string;
  role: HouseholdRole;
}

export const NO_HOUSEHOLD_MESSAGE = 'You are not a member of a household.';
export const VIEW_ONLY_MESSAGE = "View-only members can't make changes.";

/**
 * The signed-in user of a request and the household whose data it may reach: 401 without a
 * session, 403 for an account in no household.
 */
export function requireHousehold(request: FastifyRequest): HouseholdAccess {
  const signedIn = requireUser(request);
  const membership = request.server.db
    .prepare('SELECT household_id, role FROM household_members WHERE user_id = ?')
    .get(signedIn.user.id) as { household_id: string; role: HouseholdRole } | undefined;
  if (!membership) throw new HttpError(403, NO_HOUSEHOLD_MESSAGE);
  return { ...signedIn, householdId: membership.household_id, role: membership.role };
}

/** As `requireHousehold`, for a change: view-only members get a 403. */
export function requireWriter(request: FastifyRequest): HouseholdAccess {
  const access = requireHousehold(request);
  if (access.role === 'VIEWER') throw new HttpError(403, VIEW_ONLY_MESSAGE);
  return access;
}

/**
 * As `requireWriter`, for a change only the household's owner may make: members with edit
 * access get a 403 with `message`.
 */
export function requireOwner(request: FastifyRequest, message: string): HouseholdAccess {
  const access = requireWriter(request);
  if (access.role !== 'OWNER') throw new HttpError(403, message);
  return access;
}
