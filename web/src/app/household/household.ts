// The household record as the service answers it, and the context the signed-in frame shares.

export type HouseholdRole = 'OWNER' | 'MEMBER' | 'VIEWER';

export interface HouseholdMember {
  userId: string;
  name: string;
  email: string;
  role: HouseholdRole;
  joinedAt?: string;
}

export interface HouseholdInvite {
  id: string;
  email: string | null;
  role: HouseholdRole;
  expiresAt: string;
}

export interface Household {
  householdId: string;
  name: string;
  createdAt?: string;
  /** The signed-in user's role. */
  viewerRole: HouseholdRole;
  viewerUserId: string;
  members: HouseholdMember[];
  invites: HouseholdInvite[];
}

export interface HouseholdContextValue {
  /** The household record, or null before the first load and after a failed one. */
  data: Household | null;
  /** Message of the last failed load. */
  error: string | null;
  /** The last load was refused with 403: the account belongs to no household. */
  noMembership: boolean;
  /** A load is running. */
  loading: boolean;
  /**
   * Writes are held back: the user has view-only access, or the household is not known (before
   * the first load, and after a failed one other than 403).
   */
  readOnly: boolean;
  /** Loads the household again. */
  reload: () => Promise<void>;
}
