// The recurring page's calls to the service.

import { apiRequest, jsonRequest } from '../../api';
import type { LifecycleChange, RecurringList, RecurringStreamDetail } from './types';

const stream = (id: string) => `/api/plaid/recurring/${encodeURIComponent(id)}`;

export function loadRecurring(): Promise<RecurringList> {
  return apiRequest<RecurringList>('/api/plaid/recurring');
}

export function loadStream(id: string): Promise<RecurringStreamDetail> {
  return apiRequest<RecurringStreamDetail>(stream(id));
}

export async function refreshRecurring(): Promise<void> {
  await apiRequest('/api/plaid/recurring/refresh', { method: 'POST' });
}

export async function setLifecycle(id: string, change: LifecycleChange): Promise<void> {
  await jsonRequest(`${stream(id)}/lifecycle`, 'PATCH', change);
}

export async function dismissFlag(id: string, flag: string): Promise<void> {
  await jsonRequest(`${stream(id)}/dismiss`, 'POST', { flag });
}

export async function restoreFlag(id: string, flag: string): Promise<void> {
  await apiRequest(`${stream(id)}/dismiss/${encodeURIComponent(flag)}`, { method: 'DELETE' });
}
