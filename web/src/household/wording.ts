// The household page's words: role labels, the invite line and the member a change flips to.

import type { AccessLevel, HouseholdMember, HouseholdRole } from './types';

export const ROLE_LABELS: Record<HouseholdRole, string> = {
  OWNER: 'Owner',
  MEMBER: 'Can edit',
  VIEWER: 'View only',
};

/** The role inside an invite line: "Invited as an editor". */
const INVITE_ROLE_WORDS: Record<HouseholdRole, string> = {
  OWNER: 'owner',
  MEMBER: 'an editor',
  VIEWER: 'view only',
};

/** The access levels offered when inviting, the default first. */
export const ACCESS_LEVELS: readonly { value: AccessLevel; label: string }[] = [
  { value: 'VIEWER', label: ROLE_LABELS.VIEWER },
  { value: 'MEMBER', label: ROLE_LABELS.MEMBER },
];

const DAY_MS = 24 * 60 * 60 * 1000;

/**
 * "Invited as <role> · expires in <d> days": d is the days left until `expiresAt`, rounded up,
 * never below 0 (an invite past its end reads "expires today").
 */
export function inviteLine(role: HouseholdRole, expiresAt: string, now: number): string {
  const days = Math.max(0, Math.ceil((Date.parse(expiresAt) - now) / DAY_MS));
  const expiry =
    days === 0 ? 'expires today' : `expires in ${String(days)} ${days === 1 ? 'day' : 'days'}`;
  return `Invited as ${INVITE_ROLE_WORDS[role]} · ${expiry}`;
}

/** What "Change" makes of a member's access: view-only becomes edit, anything else view-only. */
export function flippedRole(role: HouseholdRole): AccessLevel {
  return role === 'VIEWER' ? 'MEMBER' : 'VIEWER';
}

/** The members who could take ownership over: everyone but the owner, in the list's order. */
export function transferCandidates(members: readonly HouseholdMember[]): HouseholdMember[] {
  return members.filter((member) => member.role !== 'OWNER');
}
