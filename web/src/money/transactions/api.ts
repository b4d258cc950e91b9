// The ledger's calls to the service.

import { apiRequest, jsonRequest, withQuery, type QueryValue } from '../../api';
import type { PlaidItem } from '../accounts/types';
import type { Transaction, TransactionList } from './types';

const transaction = (id: string) => `/api/plaid/transactions/${encodeURIComponent(id)}`;

/** The list's address for a ledger query. */
export function listPath(query: Record<string, QueryValue>): string {
  return withQuery('/api/plaid/transactions', query);
}

export function loadTransactions(path: string, signal?: AbortSignal): Promise<TransactionList> {
  return apiRequest<TransactionList>(path, signal ? { signal } : {});
}

/** The institutions with their accounts, for the account filter. */
export function loadInstitutions(): Promise<PlaidItem[]> {
  return apiRequest<PlaidItem[]>('/api/plaid/items');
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
