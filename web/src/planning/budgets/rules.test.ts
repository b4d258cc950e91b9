import { describe, expect, it } from 'vitest';
import {
  addMonths,
  budgetableCategories,
  cardGeometry,
  cardQuery,
  limitInputText,
  monthFromParam,
  parseLimit,
  projection,
  withLimit,
} from './rules';
import type { BudgetEntry, BudgetsMonth } from './types';

const entry = (spentCents: number, limitCents: number): BudgetEntry => ({
  category: 'Dining',
  limitCents,
  spentCents,
  remainingCents: limitCents - spentCents,
  over: spentCents > limitCents,
});
const current = (dayOfMonth: number, daysInMonth: number) => ({
  current: true,
  dayOfMonth,
  daysInMonth,
});
const past = { current: false, dayOfMonth: 13, daysInMonth: 30 };

describe('budget cards', () => {
  it.each([
    // spent, limit, month, fill, tick, state
    [12_000, 10_000, current(10, 30), 100, 100 / 3, 'over'],
    [10_000, 10_000, current(10, 30), 100, 100 / 3, 'ahead'], // exactly at the limit is not over
    [4_000, 10_000, current(10, 30), 40, 100 / 3, 'ahead'],
    [3_000, 10_000, current(10, 30), 30, 100 / 3, 'on-pace'],
    [9_000, 10_000, past, 90, null, 'on-pace'],
    [11_000, 10_000, past, 100, null, 'over'],
  ] as const)('%i of %i', (spent, limit, month, fill, tick, state) => {
    const geometry = cardGeometry(entry(spent, limit), month);
    expect(geometry.fillPercent).toBeCloseTo(fill);
    if (tick === null) expect(geometry.tickPercent).toBeNull();
    else expect(geometry.tickPercent).toBeCloseTo(tick);
    expect(geometry.state).toBe(state);
  });

  it('projects the pace of the current month only', () => {
    expect(projection(entry(3_000, 10_000), current(7, 31))).toEqual({
      dailyCents: 429,
      projectedCents: 13_299,
      overByCents: 3_299,
    });
    expect(projection(entry(3_000, 20_000), current(7, 31))).toEqual({
      dailyCents: 429,
      projectedCents: 13_299,
      overByCents: 0,
    });
    // Rounding the daily amount down never projects less than is spent.
    expect(projection(entry(3_101, 5_000), current(31, 31))?.projectedCents).toBe(3_101);
    expect(projection(entry(3_000, 10_000), past)).toBeNull();
  });
});

describe('limits', () => {
  it.each([
    ['$1,250', 125_000],
    ['7.5', 750],
    [' 19.99 ', 1_999],
    ['.5', 50],
    ['0', null],
    ['-5', null],
    ['abc', null],
    ['', null],
    ['1.2.3', null],
    ['0.001', null],
  ])('%j reads as %j', (text, cents) => {
    expect(parseLimit(text)).toBe(cents);
  });

  it('prefills whole dollars without decimals', () => {
    expect(limitInputText(50_000)).toBe('500');
    expect(limitInputText(1_999)).toBe('19.99');
    expect(limitInputText(1_950)).toBe('19.50');
  });

  it('changes one limit ahead of the answer, and leaves a category without a card alone', () => {
    const month = {
      budgeted: [entry(12_000, 10_000), { ...entry(1_000, 5_000), category: 'Pets' }],
      budgetedLimitCents: 15_000,
    } as BudgetsMonth;
    const changed = withLimit(month, 'Dining', 15_000);
    expect(changed.budgeted[0]).toEqual({
      category: 'Dining',
      limitCents: 15_000,
      spentCents: 12_000,
      remainingCents: 3_000,
      over: false,
    });
    expect(changed.budgetedLimitCents).toBe(20_000);
    expect(withLimit(month, 'Travel', 1_000)).toBe(month);
  });
});

describe('months and links', () => {
  it.each([
    ['2027-04', '2027-04'],
    ['2026-13', '2026-12'],
    ['2026-00', '2026-12'],
    ['2026-1', '2026-12'],
    [null, '2026-12'],
  ])('month=%j opens %s', (param, month) => {
    expect(monthFromParam(param, '2026-12')).toBe(month);
  });

  it('steps across years', () => {
    expect(addMonths('2027-01', -1)).toBe('2026-12');
    expect(addMonths('2026-12', 1)).toBe('2027-01');
  });

  it('asks the ledger for a card by category or for the uncategorized', () => {
    expect(cardQuery('Food & Fun', '2024-02')).toBe(
      'category=Food%20%26%20Fun&from=2024-02-01&to=2024-02-29',
    );
    expect(cardQuery(null, '2027-04')).toBe('uncategorized=true&from=2027-04-01&to=2027-04-30');
  });

  it('offers the categories not yet budgeted, without transfers and income', () => {
    const month = {
      budgeted: [entry(0, 100)],
      categories: ['Dining', 'INCOME', 'Pets', 'TRANSFER_IN', 'TRANSFER_OUT', 'TRAVEL'],
    } as BudgetsMonth;
    expect(budgetableCategories(month)).toEqual(['Pets', 'TRAVEL']);
  });
});
