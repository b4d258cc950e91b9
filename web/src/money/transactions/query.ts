// What the ledger shows (filters, date preset, custom range, uncategorised-only, page) and the list
// query built from it.

import type { QueryValue } from '../../api';
import { addDays, monthKey } from '../../app/format';

export type Preset = '7d' | '30d' | 'month' | 'all' | 'custom';
export type SortOrder = 'date_desc' | 'date_asc';

export interface LedgerFilters {
  search?: string;
  category?: string;
  accountId?: string;
  sort?: SortOrder;
}

/** A custom range; either end may be empty (""). */
export interface DayRange {
  from: string;
  to: string;
}

export interface LedgerView {
  filters: LedgerFilters;
  preset: Preset;
  custom: DayRange;
  uncategorizedOnly: boolean;
  /** 1-based. */
  page: number;
}

export const EMPTY_RANGE: DayRange = { from: '', to: '' };

export const INITIAL_VIEW: LedgerView = {
  filters: {},
  preset: '30d',
  custom: EMPTY_RANGE,
  uncategorizedOnly: false,
  page: 1,
};

/**
 * The dates a preset sends, counted from `today` (the local calendar day): the last 7 or 30 days
 * including today, the current month, nothing for "all", the chosen ends for "custom".
 */
export function presetDates(preset: Preset, custom: DayRange, today: string): Partial<DayRange> {
  switch (preset) {
    case '7d':
      return { from: addDays(today, -6) };
    case '30d':
      return { from: addDays(today, -29) };
    case 'month':
      return { from: `${monthKey(today)}-01` };
    case 'all':
      return {};
    case 'custom':
      return {
        ...(custom.from ? { from: custom.from } : {}),
        ...(custom.to ? { to: custom.to } : {}),
      };
  }
}

/**
 * The list query, in the order the service documents: search, category, accountId, from, to,
 * uncategorized, page (above 1 only), sort. Absent values are left out by `withQuery`. Without
 * `page` it is the query the export uses.
 */
export function ledgerQuery(
  view: LedgerView,
  today: string,
  { page = true }: { page?: boolean } = {},
): Record<string, QueryValue> {
  const { search, category, accountId, sort } = view.filters;
  const { from, to } = presetDates(view.preset, view.custom, today);
  return {
    search,
    category,
    accountId,
    from,
    to,
    uncategorized: view.uncategorizedOnly ? 'true' : undefined,
    page: page && view.page > 1 ? view.page : undefined,
    sort,
  };
}

/** The view with `change` applied and back on page 1: every filter change starts over. */
export function refine(view: LedgerView, change: Partial<Omit<LedgerView, 'page'>>): LedgerView {
  return { ...view, ...change, page: 1 };
}

/** The view with one filter set, or removed when `value` is empty. */
export function withFilter<K extends keyof LedgerFilters>(
  view: LedgerView,
  key: K,
  value: LedgerFilters[K] | '' | undefined,
): LedgerView {
  const filters: LedgerFilters = Object.fromEntries(
    Object.entries(view.filters).filter(([name]) => name !== key),
  );
  if (value !== '' && value !== undefined) filters[key] = value;
  return refine(view, { filters });
}

/**
 * The view the page starts with, from its address: `category`, `uncategorized` ("true"), and
 * `from`/`to` (a custom range).
 */
export function viewFromAddress(params: URLSearchParams): LedgerView {
  const category = params.get('category');
  const from = params.get('from') ?? '';
  const to = params.get('to') ?? '';
  const custom = from !== '' || to !== '';
  return {
    ...INITIAL_VIEW,
    filters: category ? { category } : {},
    uncategorizedOnly: params.get('uncategorized') === 'true',
    ...(custom ? { preset: 'custom' as const, custom: { from, to } } : {}),
  };
}
