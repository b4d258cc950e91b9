// The debts page's calls to the service.

import { apiRequest, jsonRequest } from '../../api';
import type { Debt, DebtsResponse, LiabilityFields, WorkingPlan } from './types';

export function loadDebts(): Promise<DebtsResponse> {
  return apiRequest<DebtsResponse>('/api/plaid/debts');
}

/** Stores the working plan; answers the debts as they now stand. */
export function savePlan(plan: WorkingPlan): Promise<DebtsResponse> {
  return jsonRequest<DebtsResponse>('/api/plaid/debts/plan', 'PUT', plan);
}

/** Stores a debt's liability details: a manual debt through its manual account, a linked one as a debt. */
export async function saveLiability(
  debt: Pick<Debt, 'accountId' | 'origin'>,
  fields: LiabilityFields,
): Promise<void> {
  const id = encodeURIComponent(debt.accountId);
  if (debt.origin === 'MANUAL')
    await jsonRequest(`/api/plaid/manual/accounts/${id}`, 'PATCH', { liability: fields });
  else await jsonRequest(`/api/plaid/debts/${id}/liability`, 'PATCH', fields);
}
