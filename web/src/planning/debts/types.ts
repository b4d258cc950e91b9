// The debts answer of the service and the page's working plan. Amounts are integer cents, rates
// integer basis points, days "YYYY-MM-DD" and months "YYYY-MM".

export type Strategy = 'AVALANCHE' | 'SNOWBALL' | 'CUSTOM';

export const STRATEGIES: readonly Strategy[] = ['AVALANCHE', 'SNOWBALL', 'CUSTOM'];

export type DebtKind = 'CREDIT' | 'MORTGAGE' | 'STUDENT' | 'AUTO' | 'LOAN';

export const DEBT_KINDS: readonly DebtKind[] = ['CREDIT', 'MORTGAGE', 'STUDENT', 'AUTO', 'LOAN'];

/** One rate slice reported by the bank. */
export interface AprSlice {
  /** Such as "purchase_apr", "balance_transfer_apr", "cash_apr". */
  type: string;
  aprBps: number;
  balanceSubjectToAprCents: number | null;
}

export interface Debt {
  accountId: string;
  name: string;
  mask: string | null;
  subtype: string | null;
  origin: 'PLAID' | 'MANUAL';
  kind: DebtKind;
  editable: boolean;
  balanceCents: number;
  aprs: AprSlice[];
  interestRateBps: number | null;
  minimumPaymentCents: number | null;
  nextDueDate: string | null;
  isOverdue: boolean | null;
  lastPaymentCents: number | null;
  lastPaymentDate: string | null;
  originationPrincipalCents: number | null;
  expectedPayoffDate: string | null;
  payoffPosition: number | null;
  minimumOnly: boolean;
  effectiveAprBps: number | null;
  paydownPercent: number | null;
  annualInterestCents: number | null;
}

export interface NextDue {
  accountId: string;
  name: string;
  date: string;
  amountCents: number | null;
}

/** The stored plan's figures; the page reads only `strategy` and `extraCents`. */
export interface StoredPlanFigures {
  strategy: Strategy;
  extraCents: number;
  [figure: string]: unknown;
}

export interface DebtsResponse {
  today: string;
  totalCents: number;
  weightedAprBps: number | null;
  monthlyMinimumCents: number | null;
  nextDue: NextDue | null;
  debts: Debt[];
  plan: StoredPlanFigures;
}

/** The plan the page edits and sends when saving. */
export interface WorkingPlan {
  strategy: Strategy;
  extraCents: number;
  /** Account ids in custom order. */
  order: string[];
  /** Account ids that only ever get their minimum. */
  minimumOnly: string[];
}

/** The liability details of a debt the user may edit. */
export interface LiabilityFields {
  kind: DebtKind;
  interestRateBps: number | null;
  minimumPaymentCents: number | null;
  nextDueDate: string | null;
  originationPrincipalCents: number | null;
  expectedPayoffDate: string | null;
}
