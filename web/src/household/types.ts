// The household record is the one the signed-in frame loads; this page changes it.

export type { Household, HouseholdInvite, HouseholdMember, HouseholdRole } from '../app/household';

/** The access the owner can give someone: ownership passes on only by a transfer. */
export type AccessLevel = 'MEMBER' | 'VIEWER';
