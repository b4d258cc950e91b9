// The debts answer of the service and the page's working plan. Amounts are integer cents, rates
// integer basis points, days "YYYY-MM-DD" and months "YYYY-MM".

import type { DebtKind, Strategy } from '@service/planning/debts/schemas';

export type { DebtKind, Strategy };

export const STRATEGIES: readonly Strategy[] = ['AVALANCHE', 'SNOWBALL', 'CUSTOM'];

export const DEBT_KINDS: readonly DebtKind[] = ['CREDIT', 'MORTGAGE', 'STUDENT', 'AUTO', 'LOAN'];

export type {
  AprSlice,
  Debt,
  Debts as DebtsResponse,
  LiabilityFields,
  NextDue,
  StoredPlan,
} from '@service/planning/debts/schemas';

/** The plan the page edits and sends when saving. */
export interface WorkingPlan {
  strategy: Strategy;
  extraCents: number;
  /** Account ids in custom order. */
  order: string[];
  /** Account ids that only ever get their minimum. */
  minimumOnly: string[];
}
