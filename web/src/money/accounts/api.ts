// The Accounts page's calls to the service.

import { apiRequest } from '../../api';
import type { ManualAccountGroup, PlaidItem } from './types';
import { syncAllFailureDetail } from './wording';

const item = (id: string) => `/api/plaid/items/${encodeURIComponent(id)}`;

export function loadItems(): Promise<PlaidItem[]> {
  return apiRequest<PlaidItem[]>('/api/plaid/items');
}

export function loadManualGroups(): Promise<ManualAccountGroup[]> {
  return apiRequest<ManualAccountGroup[]>('/api/plaid/manual/accounts');
}

export async function syncItem(id: string): Promise<void> {
  await apiRequest(`${item(id)}/sync`, { method: 'POST' });
}

export async function resyncItem(id: string): Promise<void> {
  await apiRequest(`${item(id)}/resync`, { method: 'POST' });
}

export async function disconnectItem(id: string): Promise<void> {
  await apiRequest(item(id), { method: 'DELETE' });
}

export async function deleteManualAccount(id: string): Promise<void> {
  await apiRequest(`/api/plaid/manual/accounts/${encodeURIComponent(id)}`, { method: 'DELETE' });
}

/**
 * Syncs every institution at once and waits for all of them, then runs `after` (the reload).
 * Fails with "<k> of <n> institutions couldn't sync" when any of them failed.
 */
export async function syncAll(
  ids: readonly string[],
  after: () => Promise<unknown>,
  sync: (id: string) => Promise<unknown> = syncItem,
): Promise<void> {
  const results = await Promise.allSettled(ids.map((id) => sync(id)));
  await after();
  const failed = results.filter((result) => result.status === 'rejected').length;
  if (failed > 0) throw new Error(syncAllFailureDetail(failed, ids.length));
}
