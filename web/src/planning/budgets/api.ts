// The budgets page's calls to the service.

import { apiRequest, jsonRequest } from '../../api';
import { cardQuery } from './rules';
import type { BudgetsMonth, CardTransactions } from './types';

export function loadBudgets(month: string): Promise<BudgetsMonth> {
  return apiRequest<BudgetsMonth>(`/api/plaid/budgets?month=${month}`);
}

/** Sets a category's limit from `month` on; a null limit ends it. Answers the month after the change. */
export function saveBudget(
  category: string,
  month: string,
  limitCents: number | null,
): Promise<BudgetsMonth> {
  return jsonRequest<BudgetsMonth>('/api/plaid/budgets', 'PUT', { category, month, limitCents });
}

export function loadCardTransactions(
  category: string | null,
  month: string,
): Promise<CardTransactions> {
  return apiRequest<CardTransactions>(`/api/plaid/transactions?${cardQuery(category, month)}`);
}
