// The account records as the service answers them. Amounts are integer cents, rates integer basis
// points, instants ISO 8601 timestamps.

/** Connection state of a linked institution login. */
export type PlaidItemStatus = 'ACTIVE' | 'LOGIN_REQUIRED' | 'PENDING_EXPIRATION' | 'REVOKED';

/** One linked institution login with its accounts. */
export interface PlaidItem {
  id: string;
  institutionName: string;
  /** One of `PlaidItemStatus`; an unknown value is treated like "ACTIVE". */
  status: string;
  /** End of the user's data-sharing consent (with "PENDING_EXPIRATION"). */
  consentExpiresAt: string | null;
  /** The institution offers accounts that are not shared yet. */
  newAccountsAvailable: boolean;
  accountCount: number;
  lastSyncedAt: string | null;
  accounts: Account[];
}

/** A linked account, or a manual one widened to this shape. */
export interface Account {
  id: string;
  name: string;
  /** Last digits of the account number. */
  mask: string | null;
  /** "depository", "credit", "loan", "investment", "brokerage", "other" (or another code). */
  type: string;
  /** Free text such as "checking", "credit card", "roth ira". */
  subtype: string | null;
  /** Current balance; for debts the amount owed as a positive number; null when unknown. */
  currentCents: number | null;
  /** Available balance; for credit accounts the available credit. */
  availableCents: number | null;
  interestRateBps: number | null;
}

export type ManualKind = 'CASH' | 'PROPERTY' | 'VEHICLE' | 'CRYPTO' | 'LOAN' | 'OTHER';

export const MANUAL_KINDS: readonly ManualKind[] = [
  'CASH',
  'PROPERTY',
  'VEHICLE',
  'CRYPTO',
  'LOAN',
  'OTHER',
];

/** Address parts of a PROPERTY, or the description of a VEHICLE; any part may be missing. */
export interface ManualAccountDetails {
  address?: string | null;
  city?: string | null;
  state?: string | null;
  postalCode?: string | null;
  year?: number | null;
  make?: string | null;
  model?: string | null;
  bodyType?: string | null;
}

/** A debt that secures an asset (PROPERTY and VEHICLE only). */
export interface SecuredDebt {
  /** The debt account's id. */
  id: string;
  name: string;
  /** "Manual" for a manual debt. */
  institutionName: string;
  currentCents: number | null;
  interestRateBps: number | null;
}

export interface ManualAccount {
  id: string;
  name: string;
  kind: ManualKind;
  /** An account type in the sense of `Account.type`. */
  type: string;
  balanceMode: 'LEDGER' | 'VALUATION';
  currentCents: number | null;
  details: ManualAccountDetails | null;
  securedDebts: SecuredDebt[];
  /** The asset's value less the debts that secure it. */
  equityCents: number | null;
}

export interface ManualAccountGroup {
  kind: ManualKind;
  /** The group heading, shown as it is. */
  label: string;
  /** Signed total of the group. */
  totalCents: number;
  accounts: ManualAccount[];
}

/** A manual account in the shape of a linked one, its own fields kept. */
export type WidenedManualAccount = ManualAccount & Account;

/** The manual account as an `Account`: no mask, subtype, available balance or rate. */
export function widenManualAccount(account: ManualAccount): WidenedManualAccount {
  return { ...account, mask: null, subtype: null, availableCents: null, interestRateBps: null };
}
