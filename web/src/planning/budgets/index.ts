// The budgets page and the rules it counts with.

export type { BudgetEntry, BudgetsMonth, UnbudgetedEntry } from './types';
export {
  cardGeometry,
  parseLimit,
  projection,
  type CardGeometry,
  type CardState,
  type Projection,
} from './rules';
