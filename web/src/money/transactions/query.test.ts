import { afterEach, describe, expect, it, vi } from 'vitest';
import { withQuery } from '../../api';
import { localDateKey } from '../../app/format';
import {
  INITIAL_VIEW,
  ledgerQuery,
  viewFromAddress,
  withFilter,
  type LedgerView,
  type Preset,
} from './query';

const path = (view: LedgerView, options?: { page?: boolean }) =>
  withQuery('/api/plaid/transactions', ledgerQuery(view, localDateKey(new Date()), options));

describe('preset dates, counted on the local calendar', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<[Preset, string]>([
    ['7d', '/api/plaid/transactions?from=2025-03-04'],
    ['30d', '/api/plaid/transactions?from=2025-02-09'],
    ['month', '/api/plaid/transactions?from=2025-03-01'],
    ['all', '/api/plaid/transactions'],
    ['custom', '/api/plaid/transactions'],
  ])('on 10 March 2025 "%s" asks for %s', (preset, expected) => {
    vi.useFakeTimers();
    // Just after local midnight: a UTC date would still be the 9th west of Greenwich.
    vi.setSystemTime(new Date(2025, 2, 10, 0, 15));
    expect(path({ ...INITIAL_VIEW, preset })).toBe(expected);
    vi.setSystemTime(new Date(2025, 2, 10, 23, 50));
    expect(path({ ...INITIAL_VIEW, preset })).toBe(expected);
  });
});

describe('the list query', () => {
  const today = '2025-03-10';
  const everything: LedgerView = {
    filters: {
      sort: 'date_asc',
      accountId: 'acc 1',
      category: 'FOOD_AND_DRINK',
      search: 'Trader Joe’s & co',
    },
    preset: 'custom',
    custom: { from: '2025-01-05', to: '2025-02-01' },
    uncategorizedOnly: true,
    page: 3,
  };

  it('keeps the documented order and form-encodes the values', () => {
    expect(withQuery('/x', ledgerQuery(everything, today))).toBe(
      '/x?search=Trader%20Joe%E2%80%99s%20%26%20co&category=FOOD_AND_DRINK&accountId=acc%201' +
        '&from=2025-01-05&to=2025-02-01&uncategorized=true&page=3&sort=date_asc',
    );
  });

  it('leaves out page 1, the page for the export, and a custom range’s empty end', () => {
    const startOnly = { ...everything, custom: { from: '2025-01-05', to: '' } };
    expect(withQuery('/x', ledgerQuery({ ...startOnly, page: 1 }, today))).toBe(
      '/x?search=Trader%20Joe%E2%80%99s%20%26%20co&category=FOOD_AND_DRINK&accountId=acc%201' +
        '&from=2025-01-05&uncategorized=true&sort=date_asc',
    );
    expect(withQuery('/x', ledgerQuery(everything, today, { page: false }))).not.toContain('page=');
  });

  it('returns to page 1 on every filter change and drops an emptied filter', () => {
    const onPage4 = { ...INITIAL_VIEW, filters: { search: 'shell' }, page: 4 };
    const cleared = withFilter(onPage4, 'search', '');
    expect(cleared.page).toBe(1);
    expect(cleared.filters).toEqual({});
    expect(withFilter(onPage4, 'category', 'Pets')).toMatchObject({
      page: 1,
      filters: { search: 'shell', category: 'Pets' },
    });
  });
});

describe('the entry address', () => {
  it.each([
    ['', INITIAL_VIEW],
    [
      '?category=Pets&uncategorized=true',
      { ...INITIAL_VIEW, filters: { category: 'Pets' }, uncategorizedOnly: true },
    ],
    [
      '?from=2025-02-01&to=2025-02-28&open=t1',
      { ...INITIAL_VIEW, preset: 'custom', custom: { from: '2025-02-01', to: '2025-02-28' } },
    ],
    ['?uncategorized=1', INITIAL_VIEW],
  ])('%j presets the view', (search, view) => {
    expect(viewFromAddress(new URLSearchParams(search))).toEqual(view);
  });
});
