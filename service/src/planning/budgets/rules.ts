/** The budgets' pure rules, shared by the service and the client's sample data. */
import { dayOfMonth, lastDayOfMonth } from '../../platform/days.js';

import type { BudgetEntry, BudgetsMonth, UnbudgetedEntry } from './schemas.js';

export type { BudgetEntry, BudgetsMonth, UnbudgetedEntry };

const byName = (a: string, b: string) => a.localeCompare(b);

/**
 * The budgets of `month` as the page shows them, seen from the calendar day `today`: `spend` is
 * the month's spending by category (null: without one), `limits` the limits that hold in it and
 * `known` the household's categories.
 */
export function budgetsMonthOf(
  month: string,
  today: string,
  spend: ReadonlyMap<string | null, number>,
  limits: ReadonlyMap<string, number>,
  known: readonly string[],
): BudgetsMonth {
  const budgeted = [...limits]
    .map(([category, limitCents]): BudgetEntry => {
      const spentCents = spend.get(category) ?? 0;
      return { category, limitCents, spentCents, remainingCents: limitCents - spentCents, over: spentCents > limitCents };
    })
    .sort((a, b) => b.spentCents / b.limitCents - a.spentCents / a.limitCents || byName(a.category, b.category));
  const unbudgeted = [...spend]
    .filter(([category]) => category === null || !limits.has(category))
    .map(([category, spentCents]): UnbudgetedEntry => ({ category, spentCents }))
    .sort((a, b) => b.spentCents - a.spentCents || byName(a.category ?? '', b.category ?? ''));

  const sum = (values: number[]) => values.reduce((total, value) => total + value, 0);
  const budgetedSpentCents = sum(budgeted.map((entry) => entry.spentCents));
  const unbudgetedSpentCents = sum(unbudgeted.map((entry) => entry.spentCents));
  const categories = [...known];
  for (const category of limits.keys()) if (!categories.includes(category)) categories.push(category);
  return {
    month,
    today,
    current: today.slice(0, 7) === month,
    dayOfMonth: dayOfMonth(today),
    daysInMonth: lastDayOfMonth(`${month}-01`),
    budgeted,
    unbudgeted,
    budgetedLimitCents: sum(budgeted.map((entry) => entry.limitCents)),
    budgetedSpentCents,
    unbudgetedSpentCents,
    totalSpentCents: budgetedSpentCents + unbudgetedSpentCents,
    categories: categories.sort(),
  };
}

