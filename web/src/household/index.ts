// Household settings: the name, the members and invites, access changes and the transfer of
// ownership. The page loads on its first visit.

export type { AccessLevel } from './types';
export { flippedRole, inviteLine, ROLE_LABELS } from './wording';
