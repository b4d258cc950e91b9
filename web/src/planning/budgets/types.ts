// The budgets of one month as the service answers them. Amounts are integer cents.

export type { BudgetEntry, BudgetsMonth, UnbudgetedEntry } from '@service/planning/budgets/schemas';

/** A card's latest transactions: the fields the card reads. */
export interface CardTransactions {
  rows: Array<{ id: string; merchantName: string | null; name: string; amountCents: number }>;
  total: number;
}
