/**
 * The dashboard's figures: cash flow by month, the commitments of the next two weeks and the
 * month's spending pace. Spending and transfers follow the ledger's rules (money-rules.ts).
 */
import type { Db } from '../../platform/db.js';
import { dayOfMonth } from '../../platform/days.js';
import { buildForecast, CASH_ACCOUNT_SQL, lowestOfAll } from '../forecast/storage.js';
import { addMonths } from '../recurring/rules.js';
import { commitmentsOf, firstOfMonth, monthOf, paceOf } from './rules.js';
import type { CashFlow, CashFlowMonth, Commitments, Pace } from './schemas.js';
import { LOAN_PAYMENTS, TRANSFER_CATEGORIES, TRANSFER_LOAN_PAYMENTS } from '../../money/ledger/money-rules.js';
import { NOT_TRANSFER_SQL, quoted, scheduledStreams } from '../recurring/storage.js';

export { medianCents, paceOf } from './rules.js';

/** The ledger's transfer rule over its month totals. */
const MONTH_TOTALS_NOT_TRANSFER_SQL = `NOT (paired = 1 OR (split = 0 AND (category IN (${quoted(TRANSFER_CATEGORIES)})
  OR (category = '${LOAN_PAYMENTS}' AND detailed IN (${quoted(TRANSFER_LOAN_PAYMENTS)})))))`;

/**
 * The month holding today and the eleven before it, oldest first: money in and out of every
 * visible transaction dated up to today that is not a transfer. Whole months come from the
 * ledger's month totals; the month holding today from its transactions up to today.
 */
export function cashFlow(db: Db, householdId: string, today: string): CashFlow {
  const from = addMonths(firstOfMonth(today), -11);
  const past = db
    .prepare(
      `SELECT month, SUM(in_cents) AS inCents, SUM(in_cents - cents) AS outCents
         FROM ledger_month_totals
        WHERE household_id = ? AND month >= ? AND month < ?
          AND ${MONTH_TOTALS_NOT_TRANSFER_SQL}
        GROUP BY month`,
    )
    .all(householdId, monthOf(from), monthOf(today)) as Array<{ month: string; inCents: number; outCents: number }>;
  const current = db
    .prepare(
      `SELECT substr(t.date, 1, 7) AS month,
              SUM(CASE WHEN t.amount_cents >= 0 THEN t.amount_cents ELSE 0 END) AS inCents,
              SUM(CASE WHEN t.amount_cents < 0 THEN -t.amount_cents ELSE 0 END) AS outCents
         FROM transactions t
        WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ? AND ${NOT_TRANSFER_SQL}
        GROUP BY month`,
    )
    .all(householdId, firstOfMonth(today), today) as Array<{ month: string; inCents: number; outCents: number }>;
  const byMonth = new Map([...past, ...current].map((row) => [row.month, row]));
  const months: CashFlowMonth[] = [];
  for (let index = 0; index < 12; index++) {
    const month = monthOf(addMonths(from, index));
    const row = byMonth.get(month);
    const inCents = row?.inCents ?? 0;
    const outCents = row?.outCents ?? 0;
    months.push({ month, inCents, outCents, netCents: inCents - outCents, partial: month === monthOf(today) });
  }
  return { months, today };
}

/**
 * Cash available in cash accounts, linked and manual (available balance, else current), the bills of the outgoing
 * streams due within 14 days, what is left after them, and the lowest balance of the forecast.
 */
export function commitments(db: Db, householdId: string, today: string): Commitments {
  const availableCents = db
    .prepare(
      `SELECT COALESCE(SUM(COALESCE(a.available_cents, a.current_cents, 0)), 0) FROM accounts a
        WHERE a.household_id = ? AND ${CASH_ACCOUNT_SQL}`,
    )
    .pluck()
    .get(householdId) as number;
  return commitmentsOf(availableCents, scheduledStreams(db, householdId, today), lowestOfAll(buildForecast(db, householdId, today).accounts), today);
}

/**
 * Spending (the ledger's spending rule) of the three months before this one from the ledger's
 * month totals, and by day only up to today's day of each month, from the first of three months
 * ago through today: the day filter reads the date in the index, before any row.
 */
export function pace(db: Db, householdId: string, today: string): Pace {
  const from = addMonths(firstOfMonth(today), -3);
  const rows = db
    .prepare(
      `SELECT t.date, SUM(-t.amount_cents) AS cents FROM transactions t
        WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ? AND CAST(substr(t.date, 9, 2) AS INTEGER) <= ?
          AND t.amount_cents < 0 AND ${NOT_TRANSFER_SQL}
        GROUP BY t.date`,
    )
    .all(householdId, from, today, dayOfMonth(today)) as Array<{ date: string; cents: number }>;
  const months = db
    .prepare(
      `SELECT month, SUM(in_cents - cents) AS cents
         FROM ledger_month_totals
        WHERE household_id = ? AND month >= ? AND month < ? AND ${MONTH_TOTALS_NOT_TRANSFER_SQL}
        GROUP BY month`,
    )
    .all(householdId, monthOf(from), monthOf(today)) as Array<{ month: string; cents: number }>;
  return paceOf(
    new Map(rows.map((row) => [row.date, row.cents])),
    today,
    new Map(months.map((row) => [row.month, row.cents])),
  );
}
