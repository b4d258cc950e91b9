// The savings page's calls to the service; every one answers the whole savings.

import { apiRequest, jsonRequest } from '../../api';
import type { GoalFields, Savings } from './types';

export function loadSavings(): Promise<Savings> {
  return apiRequest<Savings>('/api/plaid/savings');
}

export function addGoal(fields: GoalFields): Promise<Savings> {
  return jsonRequest<Savings>('/api/plaid/savings/goals', 'POST', fields);
}

export function editGoal(id: string, fields: GoalFields): Promise<Savings> {
  return jsonRequest<Savings>(
    `/api/plaid/savings/goals/${encodeURIComponent(id)}`,
    'PATCH',
    fields,
  );
}

export function deleteGoal(id: string): Promise<Savings> {
  return jsonRequest<Savings>(`/api/plaid/savings/goals/${encodeURIComponent(id)}`, 'DELETE');
}

/** `ids`: every goal id, in the new order. */
export function reorderGoals(ids: string[]): Promise<Savings> {
  return jsonRequest<Savings>('/api/plaid/savings/goals/order', 'PUT', { ids });
}

export function setPool(accountIds: string[]): Promise<Savings> {
  return jsonRequest<Savings>('/api/plaid/savings/pool', 'PUT', { accountIds });
}
