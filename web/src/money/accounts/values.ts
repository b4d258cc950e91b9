// The value rules every screen that adds up accounts shares: which accounts are debts, their
// signed values, totals, ordering and the net worth summary.

import { widenManualAccount, type Account, type ManualAccountGroup, type PlaidItem } from './types';

type Valued = Pick<Account, 'type' | 'currentCents'>;

/** Credit and loan accounts are debts; every other account is an asset. */
export function isDebt(account: Pick<Account, 'type'>): boolean {
  return account.type === 'credit' || account.type === 'loan';
}

/**
 * The account's value with debts negative: `currentCents` (null counts as 0), negated for a debt.
 * Never a negative zero.
 */
export function signedValue(account: Valued): number {
  const cents = account.currentCents ?? 0;
  // `+ 0` turns -0 into 0.
  return (isDebt(account) ? -cents : cents) + 0;
}

/** The sum of the signed values. */
export function totalOf(accounts: readonly Valued[]): number {
  let total = 0;
  for (const account of accounts) total += signedValue(account);
  return total + 0;
}

/**
 * Assets ordered by signed value, largest first, and debts by signed value, most negative
 * (largest amount owed) first. Equal values keep their order.
 */
export function splitAccounts<T extends Valued>(
  accounts: readonly T[],
): { assets: T[]; debts: T[] } {
  const assets = accounts.filter((a) => !isDebt(a));
  const debts = accounts.filter((a) => isDebt(a));
  assets.sort((a, b) => signedValue(b) - signedValue(a));
  debts.sort((a, b) => signedValue(a) - signedValue(b));
  return { assets, debts };
}

export interface NetWorthSummary {
  /** Total of every account with a known value. */
  net: number;
  /** Total of the assets with a known value. */
  assetTotal: number;
  /** Total of the debts with a known value: zero or negative. */
  debtTotal: number;
  /** Every account, those without a value included. */
  accountCount: number;
}

/** Net worth over every linked account and every manual account. */
export function netWorthSummary(
  items: readonly PlaidItem[],
  manualGroups: readonly ManualAccountGroup[],
): NetWorthSummary {
  const all: Account[] = [
    ...items.flatMap((item) => item.accounts),
    ...manualGroups.flatMap((group) => group.accounts.map(widenManualAccount)),
  ];
  const known = all.filter((account) => account.currentCents !== null);
  const { assets, debts } = splitAccounts(known);
  return {
    net: totalOf(known),
    assetTotal: totalOf(assets),
    debtTotal: totalOf(debts),
    accountCount: all.length,
  };
}
