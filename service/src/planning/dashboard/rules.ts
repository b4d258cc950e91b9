/**
 * The dashboard's pure rules: the commitments of the next two weeks and the month's spending pace,
 * from figures already gathered. The service's storage and the client's sample data both use them.
 */
import { dayOfMonth, lastDayOfMonth } from '../../platform/days.js';
import type { BalancePoint } from '../forecast/schemas.js';
import { addMonths, billsOf, median, type BillSource } from '../recurring/rules.js';
import type { Commitments, Pace } from './schemas.js';

export type { Commitments, Pace };

export const monthOf = (day: string) => day.slice(0, 7);
export const firstOfMonth = (day: string) => `${monthOf(day)}-01`;

/**
 * What is available (`availableCents`, cash accounts' available balances, else current), the
 * bills of the outgoing `streams` due within 14 days, what is left after them, and the lowest
 * balance of the forecast.
 */
export function commitmentsOf(
  availableCents: number,
  streams: readonly BillSource[],
  lowest: BalancePoint | null,
  today: string,
): Commitments {
  const { bills, windowEnd } = billsOf(streams, today);
  const dueCents = bills.reduce((sum, bill) => sum + bill.cents, 0);
  return { availableCents, dueCents, cushionCents: availableCents - dueCents, bills, windowEnd, today, lowest };
}

const roundHalfUp = (value: number) => Math.floor(value + 0.5);

/** The median of whole cents: an even count takes the rounded mean of the two middle values. */
export function medianCents(values: readonly number[]): number | null {
  return values.length === 0 ? null : roundHalfUp(median(values));
}

/**
 * The pace of this month's spending from spending by day (`spendingByDay`: day → cents). The
 * three months before this one give, when they had any spending, their total and their spending
 * up to today's day of the month; the typical figures are the medians of those. With
 * `monthTotals` (month → cents) those months' totals come from it, and `spendingByDay` needs only
 * the days up to today's day of each month.
 */
export function paceOf(spendingByDay: ReadonlyMap<string, number>, today: string, monthTotals?: ReadonlyMap<string, number>): Pace {
  const day = dayOfMonth(today);
  const daysInMonth = lastDayOfMonth(today);
  const month = monthOf(today);
  let spentCents = 0;
  const totals = new Map<string, { toDate: number; total: number }>();
  for (const [date, cents] of spendingByDay) {
    if (date > today) continue;
    const key = monthOf(date);
    if (key === month) {
      spentCents += cents;
      continue;
    }
    const entry = totals.get(key) ?? { toDate: 0, total: 0 };
    if (!monthTotals) entry.total += cents;
    if (dayOfMonth(date) <= day) entry.toDate += cents;
    totals.set(key, entry);
  }
  if (monthTotals) {
    for (const [key, total] of monthTotals) {
      if (key >= month) continue;
      const entry = totals.get(key) ?? { toDate: 0, total: 0 };
      entry.total = total;
      totals.set(key, entry);
    }
  }
  const kept = [1, 2, 3]
    .map((back) => totals.get(monthOf(addMonths(firstOfMonth(today), -back))))
    .filter((entry): entry is { toDate: number; total: number } => entry !== undefined && entry.total !== 0);
  return {
    month,
    dayOfMonth: day,
    daysInMonth,
    spentCents,
    typicalToDateCents: medianCents(kept.map((entry) => entry.toDate)),
    typicalMonthCents: medianCents(kept.map((entry) => entry.total)),
    projectedCents: roundHalfUp((spentCents / day) * daysInMonth),
    today,
  };
}

