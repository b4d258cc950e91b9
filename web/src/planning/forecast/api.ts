// The forecast section's calls to the service.

import { apiRequest, jsonRequest } from '../../api';
import type { Forecast, ForecastEntry } from './types';

const entry = (accountId: string, id: string) =>
  `/api/plaid/forecast/${encodeURIComponent(accountId)}/entries/${encodeURIComponent(id)}`;

export function loadForecast(): Promise<Forecast> {
  return apiRequest<Forecast>('/api/plaid/forecast');
}

export async function saveEntry(accountId: string, id: string, body: ForecastEntry): Promise<void> {
  await jsonRequest(entry(accountId, id), 'PUT', body);
}

export async function removeEntry(accountId: string, id: string): Promise<void> {
  await apiRequest(entry(accountId, id), { method: 'DELETE' });
}
