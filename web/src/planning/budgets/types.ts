// The budgets of one month as the service answers them. Amounts are integer cents.

export interface BudgetEntry {
  category: string;
  /** Above zero. */
  limitCents: number;
  spentCents: number;
  /** Limit less spend; negative when over. */
  remainingCents: number;
  over: boolean;
}

export interface UnbudgetedEntry {
  /** Null for spending without a category. */
  category: string | null;
  spentCents: number;
}

export interface BudgetsMonth {
  /** YYYY-MM */
  month: string;
  /** Today as the service sees it (YYYY-MM-DD). */
  today: string;
  current: boolean;
  dayOfMonth: number;
  daysInMonth: number;
  budgeted: BudgetEntry[];
  unbudgeted: UnbudgetedEntry[];
  budgetedLimitCents: number;
  budgetedSpentCents: number;
  unbudgetedSpentCents: number;
  totalSpentCents: number;
  /** Every category the household can budget. */
  categories: string[];
}

/** A card's latest transactions: the fields the card reads. */
export interface CardTransactions {
  rows: Array<{ id: string; merchantName: string | null; name: string; amountCents: number }>;
  total: number;
}
