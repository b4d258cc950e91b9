// The service's category, merchant and rule endpoints.

import { apiRequest, jsonRequest } from '../../api';
import type { CategorySummary, Merchant, Rule } from './types';

const rulePath = (id: string) => `/api/plaid/rules/${encodeURIComponent(id)}`;

/** Every category name in use or made by the household, for pickers and filters. */
export function fetchCategories(): Promise<string[]> {
  return apiRequest<string[]>('/api/plaid/categories');
}

export function fetchCategorySummaries(): Promise<CategorySummary[]> {
  return apiRequest<CategorySummary[]>('/api/plaid/categories/detail');
}

/** Merchants that have no rule yet. */
export function fetchMerchants(): Promise<Merchant[]> {
  return apiRequest<Merchant[]>('/api/plaid/merchants');
}

export function fetchRules(): Promise<Rule[]> {
  return apiRequest<Rule[]>('/api/plaid/rules');
}

/** Adds a household category; answers the name as stored. */
export function createCategory(name: string): Promise<{ name: string }> {
  return jsonRequest<{ name: string }>('/api/plaid/categories', 'POST', { name });
}

/** Deletes a household category, the rules into it, and its hand-set uses. */
export async function deleteCategory(name: string): Promise<void> {
  await jsonRequest('/api/plaid/categories', 'DELETE', { name });
}

/** Routes a merchant to a category; the service applies it to the merchant's transactions. */
export function createRule(rule: {
  merchantKey: string;
  label: string;
  category: string;
}): Promise<Rule> {
  return jsonRequest<Rule>('/api/plaid/rules', 'POST', rule);
}

export function moveRule(id: string, category: string): Promise<Rule> {
  return jsonRequest<Rule>(rulePath(id), 'PATCH', { category });
}

export async function deleteRule(id: string): Promise<void> {
  await apiRequest(rulePath(id), { method: 'DELETE' });
}
