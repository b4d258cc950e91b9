// The account records as the service answers them. Amounts are integer cents, rates integer basis
// points, instants ISO 8601 timestamps.

export type {
  Account,
  ItemStatus as PlaidItemStatus,
  ManualAccount,
  ManualAccountDetails,
  ManualAccountGroup,
  ManualKind,
  PlaidItem,
  SecuredDebt,
} from '@service/money/accounts/schemas';

import type { Account, ManualAccount, ManualKind } from '@service/money/accounts/schemas';

export const MANUAL_KINDS: readonly ManualKind[] = [
  'CASH',
  'PROPERTY',
  'VEHICLE',
  'CRYPTO',
  'LOAN',
  'OTHER',
];

/** A manual account in the shape of a linked one, its own fields kept. */
export type WidenedManualAccount = ManualAccount & Account;

/** The manual account as an `Account`: no mask, subtype, available balance or rate. */
export function widenManualAccount(account: ManualAccount): WidenedManualAccount {
  return { ...account, mask: null, subtype: null, availableCents: null, interestRateBps: null };
}
