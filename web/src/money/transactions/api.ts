// The ledger's calls to the service.

import { apiRequest, jsonRequest, withQuery, type QueryValue } from '../../api';
import type { ManualAccount, ManualAccountGroup, PlaidItem } from '../accounts/types';
import type { Transaction, TransactionList } from './types';

const transaction = (id: string) => `/api/plaid/transactions/${encodeURIComponent(id)}`;

/** The list's address for a ledger query. */
export function listPath(query: Record<string, QueryValue>): string {
  return withQuery('/api/plaid/transactions', query);
}

export function loadTransactions(path: string, signal?: AbortSignal): Promise<TransactionList> {
  return apiRequest<TransactionList>(path, signal ? { signal } : {});
}

/** What the account filter offers: the institutions with their accounts, and the manual accounts. */
export interface FilterAccounts {
  institutions: PlaidItem[];
  manual: ManualAccount[];
}

export const NO_FILTER_ACCOUNTS: FilterAccounts = { institutions: [], manual: [] };

/**
 * Both lists in one answer, so the filter fills in once rather than growing under a user who is
 * already in it. Either list failing only leaves its accounts out.
 */
export async function loadFilterAccounts(): Promise<FilterAccounts> {
  const [items, groups] = await Promise.allSettled([
    apiRequest<PlaidItem[]>('/api/plaid/items'),
    apiRequest<ManualAccountGroup[]>('/api/plaid/manual/accounts'),
  ]);
  return {
    institutions: items.status === 'fulfilled' && Array.isArray(items.value) ? items.value : [],
    manual:
      groups.status === 'fulfilled' && Array.isArray(groups.value)
        ? groups.value.flatMap((group) => group.accounts)
        : [],
  };
}

/** How many transfers wait for a decision in the transfer review. */
export async function loadReviewCount(): Promise<number> {
  const groups = await apiRequest<unknown[]>('/api/plaid/transactions/pairs/review');
  return Array.isArray(groups) ? groups.length : 0;
}

/** Sets the household's own category (a name), or with null goes back to the bank's. */
export function setUserCategory(id: string, userCategory: string | null): Promise<Transaction> {
  return jsonRequest<Transaction>(transaction(id), 'PATCH', { userCategory });
}

export function setHidden(id: string, hidden: boolean): Promise<Transaction> {
  return jsonRequest<Transaction>(transaction(id), 'PATCH', { hidden });
}
