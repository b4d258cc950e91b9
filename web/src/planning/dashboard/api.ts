// The dashboard's calls to the service.

import { apiRequest } from '../../api';
import type { TransactionList } from '../../money/transactions';
import type { CashFlow, Commitments, History, HistoryRange, Pace } from './types';

export function loadHistory(range: HistoryRange): Promise<History> {
  return apiRequest<History>(`/api/plaid/balances/history?range=${range}`);
}

export function loadCashFlow(): Promise<CashFlow> {
  return apiRequest<CashFlow>('/api/plaid/insights/cash-flow');
}

export function loadCommitments(): Promise<Commitments> {
  return apiRequest<Commitments>('/api/plaid/insights/commitments');
}

export function loadPace(): Promise<Pace> {
  return apiRequest<Pace>('/api/plaid/insights/pace');
}

/** Recent activity: the ledger's first page, searched by the trimmed text when there is one. */
export function loadRecent(search: string): Promise<TransactionList> {
  const text = search.trim();
  return apiRequest<TransactionList>(
    text === ''
      ? '/api/plaid/transactions'
      : `/api/plaid/transactions?search=${encodeURIComponent(text)}`,
  );
}
