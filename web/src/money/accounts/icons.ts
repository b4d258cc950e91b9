// Which picture stands for an account or a manual kind. The keys are mapped to drawings by the
// component layer, so this stays free of any icon library.

import { normalizeCode } from './typeLabels';
import type { Account, ManualKind } from './types';

export type AccountIconKey =
  | 'banknote'
  | 'briefcase'
  | 'building'
  | 'car'
  | 'chart-line'
  | 'coins'
  | 'credit-card'
  | 'graduation-cap'
  | 'hand-coins'
  | 'heart-pulse'
  | 'house'
  | 'landmark'
  | 'piggy-bank'
  | 'receipt'
  | 'shapes'
  | 'shield-check'
  | 'wallet';

const SUBTYPE_ICONS: Readonly<Record<string, AccountIconKey>> = {
  auto: 'car',
  student: 'graduation-cap',
  mortgage: 'house',
  'home equity': 'house',
  'home equity loan': 'house',
  construction: 'house',
  business: 'briefcase',
  commercial: 'briefcase',
  'commercial line of credit': 'briefcase',
  'line of credit': 'hand-coins',
  consumer: 'hand-coins',
  installment: 'hand-coins',
  overdraft: 'hand-coins',
  checking: 'wallet',
  'limited purpose checking': 'wallet',
  savings: 'piggy-bank',
  cd: 'landmark',
  'money market': 'landmark',
  'cash management': 'landmark',
  prepaid: 'credit-card',
  'credit card': 'credit-card',
  'charge card': 'credit-card',
  ebt: 'receipt',
  hsa: 'heart-pulse',
  'life insurance': 'shield-check',
  'other insurance': 'shield-check',
  'fixed annuity': 'shield-check',
  'variable annuity': 'shield-check',
  'other annuity': 'shield-check',
};

const TYPE_ICONS: Readonly<Record<string, AccountIconKey>> = {
  depository: 'banknote',
  credit: 'credit-card',
  loan: 'hand-coins',
  investment: 'chart-line',
  brokerage: 'chart-line',
};

const KIND_ICONS: Readonly<Record<ManualKind, AccountIconKey>> = {
  CASH: 'banknote',
  PROPERTY: 'house',
  VEHICLE: 'car',
  CRYPTO: 'coins',
  LOAN: 'hand-coins',
  OTHER: 'shapes',
};

/** By subtype first, then by type, else a building. */
export function accountIconKey(account: Pick<Account, 'type' | 'subtype'>): AccountIconKey {
  const type = normalizeCode(account.type);
  const subtype = account.subtype === null ? '' : normalizeCode(account.subtype);
  if (subtype === 'paypal') return type === 'credit' ? 'credit-card' : 'wallet';
  return SUBTYPE_ICONS[subtype] ?? TYPE_ICONS[type] ?? 'building';
}

/** The tile picture of a manual kind. */
export function manualKindIconKey(kind: ManualKind): AccountIconKey {
  return KIND_ICONS[kind];
}
