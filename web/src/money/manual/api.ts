// The manual accounts' calls to the service.

import { apiRequest, jsonRequest } from '../../api';
import type { ManualAccountDetails, PlaidItem } from '../accounts/types';
import type { Liability, NewManualAccount, RegisterPage, ValueEntry } from './types';

const account = (id: string) => `/api/plaid/manual/accounts/${encodeURIComponent(id)}`;
const transaction = (id: string) => `/api/plaid/manual/transactions/${encodeURIComponent(id)}`;

/** Creates the account; answers its id. */
export async function createManualAccount(body: NewManualAccount): Promise<string> {
  const answer = await jsonRequest<{ id: string }>(`/api/plaid/manual/accounts`, 'POST', body);
  return answer.id;
}

export async function updateManualAccount(
  id: string,
  body: { name?: string; details?: ManualAccountDetails | null; liability?: Partial<Liability> },
): Promise<void> {
  await jsonRequest(account(id), 'PATCH', body);
}

export function loadValues(id: string): Promise<ValueEntry[]> {
  return apiRequest<ValueEntry[]>(`${account(id)}/values`);
}

export async function setValue(id: string, valueCents: number, date: string): Promise<void> {
  await jsonRequest(`${account(id)}/value`, 'PUT', { valueCents, date });
}

export async function deleteValue(id: string, date: string): Promise<void> {
  await apiRequest(`${account(id)}/values/${encodeURIComponent(date)}`, { method: 'DELETE' });
}

export function loadRegister(id: string, page: number): Promise<RegisterPage> {
  return apiRequest<RegisterPage>(
    `/api/plaid/transactions?accountId=${encodeURIComponent(id)}&sort=date_desc&page=${String(page)}`,
  );
}

export interface ManualTransactionFields {
  date: string;
  name: string;
  amountCents: number;
}

export async function addManualTransaction(
  accountId: string,
  fields: ManualTransactionFields,
): Promise<void> {
  await jsonRequest('/api/plaid/manual/transactions', 'POST', { accountId, ...fields });
}

export async function editManualTransaction(
  id: string,
  fields: ManualTransactionFields,
): Promise<void> {
  await jsonRequest(transaction(id), 'PATCH', fields);
}

export async function deleteManualTransaction(id: string): Promise<void> {
  await apiRequest(transaction(id), { method: 'DELETE' });
}

export async function linkDebt(assetId: string, debtId: string): Promise<void> {
  await apiRequest(`${account(assetId)}/secured/${encodeURIComponent(debtId)}`, { method: 'PUT' });
}

export async function unlinkDebt(assetId: string, debtId: string): Promise<void> {
  await apiRequest(`${account(assetId)}/secured/${encodeURIComponent(debtId)}`, {
    method: 'DELETE',
  });
}

export function loadInstitutions(): Promise<PlaidItem[]> {
  return apiRequest<PlaidItem[]>('/api/plaid/items');
}
