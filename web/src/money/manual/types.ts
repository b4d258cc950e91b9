// Manual accounts as the wizard and the panel send and read them.

import type { ManualKind } from '../accounts/types';

export type BalanceMode = 'LEDGER' | 'VALUATION';
export type DebtKind = 'CREDIT' | 'MORTGAGE' | 'STUDENT' | 'AUTO' | 'LOAN';

/** The debt kinds in the order the "Debt kind" select lists them. */
export const DEBT_KINDS: ReadonlyArray<{ value: DebtKind; label: string }> = [
  { value: 'CREDIT', label: 'Credit card' },
  { value: 'MORTGAGE', label: 'Mortgage' },
  { value: 'STUDENT', label: 'Student loan' },
  { value: 'AUTO', label: 'Auto loan' },
  { value: 'LOAN', label: 'Personal loan' },
];

/** What a loan owes and when. */
export interface Liability {
  kind: DebtKind;
  interestRateBps: number | null;
  minimumPaymentCents: number | null;
  nextDueDate: string | null;
}

export interface NewLoan {
  name: string;
  valueCents: number;
  valueDate: string;
  liability: Liability;
}

/** The body that creates a manual account. */
export interface NewManualAccount {
  name: string;
  kind: ManualKind;
  balanceMode: BalanceMode;
  openingBalanceCents?: number;
  openingDate?: string;
  valueCents?: number;
  valueDate?: string;
  liability?: Liability;
  details?: Record<string, string | number>;
  securedByDebtIds?: string[];
  loan?: NewLoan;
}

/** A value entered for a VALUATION account. */
export interface ValueEntry {
  date: string;
  valueCents: number;
}

/** A transaction of a LEDGER account's register. */
export interface RegisterRow {
  id: string;
  date: string;
  name: string;
  amountCents: number;
  accountType: string;
}

export interface RegisterPage {
  rows: RegisterRow[];
  total: number;
}

/** A debt that can secure an asset, with the asset that secures it now. */
export interface DebtCandidate {
  id: string;
  name: string;
  institutionName: string;
  currentCents: number | null;
  interestRateBps: number | null;
  /** The asset that secures it now, if any. */
  securedBy: { id: string; name: string } | null;
}
