// What the budgets page works out from a month's answer: bar geometry, pace, card states, limit
// input, and the month in the address.

import { addMonths, MONTH_NAMES, monthRange } from '../../app/format';
import type { BudgetEntry, BudgetsMonth } from './types';

export type CardState = 'over' | 'ahead' | 'on-pace';

export interface CardGeometry {
  /** Share of the bar filled, 0 to 100. */
  fillPercent: number;
  /** Where the day marker stands, 0 to 100; null outside the current month. */
  tickPercent: number | null;
  state: CardState;
}

export interface Projection {
  /** Average spend a day so far. */
  dailyCents: number;
  /** Where the month is heading at that pace (never below what is already spent). */
  projectedCents: number;
  /** How far the projection passes the limit; 0 when it does not. */
  overByCents: number;
}

/** The month's view of the bar: how full, where today stands, and the card's state. */
export function cardGeometry(
  entry: BudgetEntry,
  month: Pick<BudgetsMonth, 'current' | 'dayOfMonth' | 'daysInMonth'>,
): CardGeometry {
  const fillPercent = Math.min(entry.spentCents / entry.limitCents, 1) * 100;
  const tickPercent = month.current ? (month.dayOfMonth / month.daysInMonth) * 100 : null;
  const state: CardState = entry.over
    ? 'over'
    : tickPercent !== null && fillPercent > tickPercent
      ? 'ahead'
      : 'on-pace';
  return { fillPercent, tickPercent, state };
}

/** The month's spend at today's pace; only for the current month from its first day on. */
export function projection(
  entry: BudgetEntry,
  month: Pick<BudgetsMonth, 'current' | 'dayOfMonth' | 'daysInMonth'>,
): Projection | null {
  if (!month.current || month.dayOfMonth < 1) return null;
  const dailyCents = Math.round(entry.spentCents / month.dayOfMonth);
  const projectedCents = Math.max(dailyCents * month.daysInMonth, entry.spentCents);
  return {
    dailyCents,
    projectedCents,
    overByCents: Math.max(projectedCents - entry.limitCents, 0),
  };
}

/**
 * A typed limit in cents: "$", commas and white space dropped, the rest a decimal number above
 * zero. Null for anything else.
 */
export function parseLimit(text: string): number | null {
  const cleaned = text.replace(/[$,\s]/g, '');
  if (!/^(\d+\.?\d*|\.\d+)$/.test(cleaned)) return null;
  const value = Number(cleaned);
  if (!Number.isFinite(value) || value <= 0) return null;
  const cents = Math.round(value * 100);
  return cents > 0 ? cents : null;
}

/** A limit as the editor shows it: whole dollars without decimals, else two decimals. */
export function limitInputText(cents: number): string {
  return cents % 100 === 0 ? String(cents / 100) : (cents / 100).toFixed(2);
}

const MONTH_PARAM = /^\d{4}-(0[1-9]|1[0-2])$/;

/** The month an address names in its `month` parameter, else `fallback` (the local current month). */
export function monthFromParam(param: string | null, fallback: string): string {
  return param !== null && MONTH_PARAM.test(param) ? param : fallback;
}

export { addMonths };

/** "Apr 2027" for "2027-04". */
export function shortMonth(month: string): string {
  return `${(MONTH_NAMES[Number(month.slice(5, 7)) - 1] ?? '').slice(0, 3)} ${month.slice(0, 4)}`;
}

/** "April 2027" for "2027-04". */
export function longMonth(month: string): string {
  return `${MONTH_NAMES[Number(month.slice(5, 7)) - 1] ?? ''} ${month.slice(0, 4)}`;
}

/** Categories that are never budgeted: money moving between the household's accounts, and income. */
export const UNBUDGETABLE = ['TRANSFER_IN', 'TRANSFER_OUT', 'INCOME'];

/** The categories "+ Add budget" offers: the household's, less those budgeted and the unbudgetable. */
export function budgetableCategories(month: BudgetsMonth): string[] {
  const budgeted = new Set(month.budgeted.map((entry) => entry.category));
  return month.categories.filter((name) => !budgeted.has(name) && !UNBUDGETABLE.includes(name));
}

/** The month with one category's limit changed, as it will read once saved. */
export function withLimit(month: BudgetsMonth, category: string, limitCents: number): BudgetsMonth {
  if (!month.budgeted.some((entry) => entry.category === category)) return month;
  const budgeted = month.budgeted.map((entry) =>
    entry.category === category
      ? {
          ...entry,
          limitCents,
          remainingCents: limitCents - entry.spentCents,
          over: entry.spentCents > limitCents,
        }
      : entry,
  );
  return {
    ...month,
    budgeted,
    budgetedLimitCents: budgeted.reduce((sum, entry) => sum + entry.limitCents, 0),
  };
}

/** The ledger query of a card's transactions: its category (or the uncategorized) in the month. */
export function cardQuery(category: string | null, month: string): string {
  const { from, to } = monthRange(month);
  const which =
    category === null ? 'uncategorized=true' : `category=${encodeURIComponent(category)}`;
  return `${which}&from=${from}&to=${to}`;
}
