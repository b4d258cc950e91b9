// Texts of the Accounts page that depend on numbers, shared with the dashboard.

import { formatMoney } from '../../app/format';
import type { ManualAccount, ManualKind } from './types';
import type { NetWorthSummary } from './values';

/** "1 account", "3 accounts". */
export function countOf(n: number, singular: string, plural = `${singular}s`): string {
  return `${String(n)} ${n === 1 ? singular : plural}`;
}

/** The error detail of Sync All when `failed` of `total` institutions could not sync. */
export function syncAllFailureDetail(failed: number, total: number): string {
  return `${String(failed)} of ${countOf(total, 'institution')} couldn't sync`;
}

/** "$1,000.00 assets · -$200.00 debts", or null when there are no debts to set apart. */
export function totalsLine(
  summary: Pick<NetWorthSummary, 'assetTotal' | 'debtTotal'>,
): string | null {
  if (summary.debtTotal === 0) return null;
  return `${formatMoney(summary.assetTotal)} assets · ${formatMoney(summary.debtTotal)} debts`;
}

/** "Across 12 accounts · 6 institutions"; the institutions only when there is one at least. */
export function acrossLine(accountCount: number, institutionCount: number): string {
  const accounts = `Across ${countOf(accountCount, 'account')}`;
  return institutionCount >= 1
    ? `${accounts} · ${countOf(institutionCount, 'institution')}`
    : accounts;
}

const present = (value: string | number | null | undefined): string | null => {
  if (value === null || value === undefined) return null;
  const text = typeof value === 'number' ? String(value) : value.trim();
  return text === '' ? null : text;
};

/**
 * One line describing a vehicle ("2019 · Honda · CR-V · SUV") or a property's address
 * ("41 Maple Street, Springfield, IL 62704"); null without details worth showing.
 */
export function detailsSummary(account: Pick<ManualAccount, 'kind' | 'details'>): string | null {
  const { details } = account;
  if (!details) return null;
  let parts: (string | null)[];
  let separator: string;
  if (account.kind === 'VEHICLE') {
    parts = [details.year, details.make, details.model, details.bodyType].map(present);
    separator = ' · ';
  } else if (account.kind === 'PROPERTY') {
    const region = [present(details.state), present(details.postalCode)]
      .filter((part) => part !== null)
      .join(' ');
    parts = [present(details.address), present(details.city), region === '' ? null : region];
    separator = ', ';
  } else {
    return null;
  }
  const kept = parts.filter((part) => part !== null);
  return kept.length > 0 ? kept.join(separator) : null;
}

/** The add button of a manual group names one account of its kind: "Add Vehicle", not "Add Vehicles". */
const ADD_KIND: Record<ManualKind, string> = {
  CASH: 'Add Cash',
  PROPERTY: 'Add Property',
  VEHICLE: 'Add Vehicle',
  CRYPTO: 'Add Crypto',
  LOAN: 'Add Loan',
  OTHER: 'Add Other',
};
export const addKindLabel = (kind: ManualKind) => ADD_KIND[kind];
