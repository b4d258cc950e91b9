/**
 * Monthly reports: the months a report can be built for and each month's insights. Money in, out
 * and spending follow the ledger's rules (money-rules.ts); the insight rules are deliberately
 * plain, so a household can tell why each line is there:
 *
 * - a category shift is a category whose spending differs from its average over the three months
 *   before by at least $25 and by a quarter of that average (a month in progress lists only the
 *   categories already above their average: it cannot be said to have run under yet);
 * - a large transaction is money out at least 1.5 times, and $20 above, its typical charge: the
 *   median charge of its merchant over the three months before (at least two charges), else of
 *   its category (at least three), the three biggest by ratio;
 * - a new merchant is one whose first transaction ever falls in the month (months after the
 *   household's first), the five biggest;
 * - subscription changes come from the recurring streams: a stream whose first charge is in the
 *   month is new; one charged at a price other than the fixed price of its two charges before has
 *   a price change; an active weekly to monthly stream that charged the month before but not in a
 *   finished month "missed" it;
 * - the recap: the budgets over their limit and how many were kept, the savings rate (net over
 *   money in, when money came in) and the change in net worth over the month (when balances were
 *   recorded before it began).
 */
import type { Db } from '../../platform/db.js';
import { HttpError } from '../../platform/errors.js';
import { lastDayOfMonth } from '../../platform/days.js';
import { budgetsMonth, monthSpending } from '../budgets/storage.js';
import { addMonths, median } from '../recurring/rules.js';
import { NOT_TRANSFER_SQL } from '../recurring/storage.js';
import { isDebtType, netWorthOn } from '../dashboard/history.js';
import { LOAN_PAYMENTS, TRANSFER_CATEGORIES, TRANSFER_LOAN_PAYMENTS } from '../../money/ledger/money-rules.js';
import type { Anomaly, CategoryShift, MonthInsights, Recap, ReportMonth, SubscriptionChange } from './schemas.js';

/** The most months the list goes back, the current one included. */
export const MONTHS_LISTED = 24;
/** How many months of net the trend line of a month entry shows, ending with that month. */
export const SERIES_MONTHS = 6;

const monthOf = (day: string) => day.slice(0, 7);
const firstDay = (month: string) => `${month}-01`;
const lastDay = (month: string) => `${month}-${String(lastDayOfMonth(firstDay(month))).padStart(2, '0')}`;
const shiftMonth = (month: string, months: number) => monthOf(addMonths(firstDay(month), months));
const roundHalfUp = (value: number) => Math.floor(value + 0.5);
const quoted = (codes: readonly string[]) => codes.map((code) => `'${code}'`).join(', ');

/** The ledger's transfer rule over its month totals. */
const TOTALS_NOT_TRANSFER = `NOT (paired = 1 OR (split = 0 AND (category IN (${quoted(TRANSFER_CATEGORIES)})
  OR (category = '${LOAN_PAYMENTS}' AND detailed IN (${quoted(TRANSFER_LOAN_PAYMENTS)})))))`;

/** The household's first month with a visible transaction, or null. */
function firstMonth(db: Db, householdId: string): string | null {
  return db
    .prepare('SELECT MIN(month) FROM ledger_month_totals WHERE household_id = ? AND count > 0')
    .pluck()
    .get(householdId) as string | null;
}

interface Flow {
  inCents: number;
  outCents: number;
  count: number;
}

/**
 * Money in and out (transfers left out) and the number of visible transactions of each month from
 * `from` through the month of `today`; the month in progress counts only what is dated up to today.
 */
function monthFlows(db: Db, householdId: string, from: string, today: string): Map<string, Flow> {
  const current = monthOf(today);
  const flows = new Map<string, Flow>();
  const past = db
    .prepare(
      `SELECT month, SUM(count) AS count,
              SUM(CASE WHEN ${TOTALS_NOT_TRANSFER} THEN in_cents ELSE 0 END) AS inCents,
              SUM(CASE WHEN ${TOTALS_NOT_TRANSFER} THEN in_cents - cents ELSE 0 END) AS outCents
         FROM ledger_month_totals WHERE household_id = ? AND month >= ? AND month < ?
        GROUP BY month`,
    )
    .all(householdId, from, current) as Array<Flow & { month: string }>;
  for (const row of past) flows.set(row.month, { inCents: row.inCents, outCents: row.outCents, count: row.count });
  const now = db
    .prepare(
      `SELECT COUNT(*) AS count,
              COALESCE(SUM(CASE WHEN ${NOT_TRANSFER_SQL} AND t.amount_cents > 0 THEN t.amount_cents ELSE 0 END), 0) AS inCents,
              COALESCE(SUM(CASE WHEN ${NOT_TRANSFER_SQL} AND t.amount_cents < 0 THEN -t.amount_cents ELSE 0 END), 0) AS outCents
         FROM transactions t WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ?`,
    )
    .get(householdId, firstDay(current), today) as Flow;
  flows.set(current, now);
  return flows;
}

/**
 * The months a report can be built for, newest first: from the household's first month with a
 * transaction (at most MONTHS_LISTED back) through the month of `today`. None for a household
 * without transactions.
 */
export function reportMonths(db: Db, householdId: string, today: string): ReportMonth[] {
  const first = firstMonth(db, householdId);
  if (first === null) return [];
  const current = monthOf(today);
  const earliest = shiftMonth(current, -(MONTHS_LISTED - 1));
  const from = first > earliest ? first : earliest;
  if (from > current) return [];
  const seriesFrom = shiftMonth(from, -(SERIES_MONTHS - 1));
  const flows = monthFlows(db, householdId, seriesFrom < first ? first : seriesFrom, today);
  const net = (month: string) => {
    const flow = flows.get(month);
    return flow ? flow.inCents - flow.outCents : 0;
  };
  const months: ReportMonth[] = [];
  for (let month = current; month >= from; month = shiftMonth(month, -1)) {
    const flow = flows.get(month) ?? { inCents: 0, outCents: 0, count: 0 };
    const series: number[] = [];
    for (let back = SERIES_MONTHS - 1; back >= 0; back--) {
      const past = shiftMonth(month, -back);
      if (past >= first) series.push(net(past));
    }
    months.push({
      month,
      inCents: flow.inCents,
      outCents: flow.outCents,
      netCents: flow.inCents - flow.outCents,
      transactionCount: flow.count,
      partial: month === current,
      series,
    });
  }
  return months;
}

/** Refuses a month after the one holding today. */
export function checkReportMonth(month: string, today: string): void {
  if (month > monthOf(today)) throw new HttpError(404, 'There is no report for that month yet.');
}

function categoryShifts(db: Db, householdId: string, month: string, partial: boolean, first: string): CategoryShift[] {
  const before = [1, 2, 3].map((back) => shiftMonth(month, -back)).filter((past) => past >= first);
  if (before.length === 0) return [];
  const current = monthSpending(db, householdId, month);
  const totals = new Map<string, number>();
  for (const past of before) {
    for (const [category, cents] of monthSpending(db, householdId, past)) {
      if (category !== null) totals.set(category, (totals.get(category) ?? 0) + cents);
    }
  }
  const categories = new Set([...totals.keys(), ...[...current.keys()].filter((key): key is string => key !== null)]);
  const shifts: CategoryShift[] = [];
  for (const category of categories) {
    const currentCents = current.get(category) ?? 0;
    const baselineCents = roundHalfUp((totals.get(category) ?? 0) / before.length);
    const deltaCents = currentCents - baselineCents;
    if (baselineCents === 0 || Math.abs(deltaCents) < 2500 || Math.abs(deltaCents) * 4 < baselineCents) continue;
    if (partial && deltaCents < 0) continue;
    shifts.push({ category, currentCents, baselineCents, deltaCents });
  }
  return shifts
    .sort((a, b) => Math.abs(b.deltaCents) - Math.abs(a.deltaCents) || a.category.localeCompare(b.category))
    .slice(0, 5);
}

interface Charge {
  id: string;
  merchantKey: string | null;
  merchant: string;
  category: string | null;
  amountCents: number;
}

function anomalies(db: Db, householdId: string, month: string, first: string): Anomaly[] {
  const from = firstDay(month);
  const to = lastDay(month);
  const charges = db
    .prepare(
      `SELECT t.id, t.merchant_key AS merchantKey, COALESCE(t.merchant_name, t.name) AS merchant, t.category, t.amount_cents AS amountCents
         FROM transactions t
        WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ? AND t.amount_cents < 0 AND ${NOT_TRANSFER_SQL}
        ORDER BY t.date, t.id`,
    )
    .all(householdId, from, to) as Charge[];

  // Large transactions against the median charge of their merchant, else of their category,
  // over the three months before.
  const history = db
    .prepare(
      `SELECT t.merchant_key, t.category, -t.amount_cents AS cents FROM transactions t
        WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date < ? AND t.amount_cents < 0
          AND ${NOT_TRANSFER_SQL}`,
    )
    .raw()
    .all(householdId, firstDay(shiftMonth(month, -3)), from) as Array<[string | null, string | null, number]>;
  const byMerchant = new Map<string, number[]>();
  const byCategory = new Map<string, number[]>();
  const push = (map: Map<string, number[]>, key: string, cents: number) => {
    let list = map.get(key);
    if (!list) map.set(key, (list = []));
    list.push(cents);
  };
  for (const [merchantKey, category, cents] of history) {
    if (merchantKey !== null) push(byMerchant, merchantKey, cents);
    if (category !== null) push(byCategory, category, cents);
  }
  // Each median once: a month has far more charges than merchants.
  const medians = (map: Map<string, number[]>, least: number) =>
    new Map([...map].filter(([, list]) => list.length >= least).map(([key, list]) => [key, roundHalfUp(median(list))]));
  const merchantTypical = medians(byMerchant, 2);
  const categoryTypical = medians(byCategory, 3);
  const typicalOf = (charge: Charge): number | undefined =>
    (charge.merchantKey === null ? undefined : merchantTypical.get(charge.merchantKey)) ??
    (charge.category === null ? undefined : categoryTypical.get(charge.category));
  const large = charges
    .flatMap((charge) => {
      const usual = typicalOf(charge);
      const cents = -charge.amountCents;
      if (usual === undefined || usual <= 0 || cents < usual * 1.5 || cents - usual < 2000) return [];
      return [{ charge, usual, ratio: cents / usual }];
    })
    .sort((a, b) => b.ratio - a.ratio)
    .slice(0, 3)
    .map(
      ({ charge, usual }): Anomaly => ({
        kind: 'large-transaction',
        transactionId: charge.id,
        merchant: charge.merchant,
        category: charge.category,
        amountCents: charge.amountCents,
        typicalCents: -usual,
      }),
    );

  // New merchants: none in the household's first month, where every merchant is new.
  const fresh: Anomaly[] = [];
  if (month > first) {
    const newKeys = new Set(
      db
        .prepare(
          `SELECT k.merchant_key FROM (
             SELECT DISTINCT merchant_key FROM transactions
              WHERE household_id = ? AND date >= ? AND date <= ? AND merchant_key IS NOT NULL AND amount_cents < 0) k
            WHERE NOT EXISTS (SELECT 1 FROM transactions p WHERE p.household_id = ? AND p.merchant_key = k.merchant_key AND p.date < ?)`,
        )
        .pluck()
        .all(householdId, from, to, householdId, from) as string[],
    );
    if (newKeys.size > 0) {
      const seen = new Set<string>();
      for (const charge of charges) {
        const key = charge.merchantKey;
        if (key === null || !newKeys.has(key) || seen.has(key)) continue;
        seen.add(key);
        fresh.push({ kind: 'new-merchant', transactionId: charge.id, merchant: charge.merchant, category: charge.category, amountCents: charge.amountCents });
      }
      fresh.sort((a, b) => a.amountCents - b.amountCents);
      fresh.splice(5);
    }
  }
  return [...large, ...fresh];
}

const MISSABLE = new Set(['WEEKLY', 'BIWEEKLY', 'SEMI_MONTHLY', 'MONTHLY']);

function subscriptionChanges(db: Db, householdId: string, month: string, partial: boolean): SubscriptionChange[] {
  const rows = db
    .prepare(
      `SELECT s.id, s.label, s.direction, s.frequency, s.average_cents AS averageCents, s.lifecycle, t.date, t.amount_cents AS amountCents
         FROM recurring_streams s
         JOIN recurring_stream_charges c ON c.stream_id = s.id
         JOIN transactions t ON t.id = c.transaction_id
        WHERE s.household_id = ? AND t.hidden = 0
        ORDER BY s.label, s.id, t.date, t.id`,
    )
    .all(householdId) as Array<{
    id: string;
    label: string;
    direction: SubscriptionChange['direction'];
    frequency: string;
    averageCents: number;
    lifecycle: string;
    date: string;
    amountCents: number;
  }>;
  const streams = new Map<string, { row: (typeof rows)[number]; charges: Array<{ date: string; cents: number }> }>();
  for (const row of rows) {
    let stream = streams.get(row.id);
    if (!stream) streams.set(row.id, (stream = { row, charges: [] }));
    stream.charges.push({ date: row.date, cents: Math.abs(row.amountCents) });
  }
  const previous = shiftMonth(month, -1);
  const changes: SubscriptionChange[] = [];
  for (const { row, charges } of streams.values()) {
    const base = { streamId: row.id, label: row.label, direction: row.direction };
    const within = charges.filter((charge) => monthOf(charge.date) === month);
    const before = charges.filter((charge) => monthOf(charge.date) < month);
    if (within.length > 0 && before.length === 0) {
      changes.push({ kind: 'new-stream', ...base, amountCents: within[0]!.cents });
    } else if (within.length > 0 && before.length >= 2) {
      const price = before[before.length - 1]!.cents;
      const latest = within[within.length - 1]!.cents;
      if (before[before.length - 2]!.cents === price && latest !== price) {
        changes.push({ kind: 'price-change', ...base, oldCents: price, newCents: latest });
      }
    } else if (
      within.length === 0 &&
      !partial &&
      row.lifecycle === 'ACTIVE' &&
      MISSABLE.has(row.frequency) &&
      before.some((charge) => monthOf(charge.date) === previous)
    ) {
      changes.push({ kind: 'missed', ...base, expectedCents: Math.abs(row.averageCents) });
    }
  }
  return changes;
}

/** Net worth now, from the current balances. */
function netWorthNow(db: Db, householdId: string): number {
  const rows = db
    .prepare('SELECT type, current_cents AS cents FROM accounts WHERE household_id = ? AND current_cents IS NOT NULL')
    .all(householdId) as Array<{ type: string; cents: number }>;
  return rows.reduce((sum, row) => sum + (isDebtType(row.type) ? -row.cents : row.cents), 0);
}

function recap(db: Db, householdId: string, month: string, today: string, flow: Flow): Recap[] {
  const lines: Recap[] = [];
  const budgets = budgetsMonth(db, householdId, month, today);
  for (const entry of budgets.budgeted) {
    if (entry.over) lines.push({ kind: 'over-budget', category: entry.category, limitCents: entry.limitCents, overCents: entry.spentCents - entry.limitCents });
  }
  if (budgets.budgeted.length > 0) {
    lines.push({ kind: 'budgets-kept', kept: budgets.budgeted.filter((entry) => !entry.over).length, total: budgets.budgeted.length });
  }
  if (flow.inCents > 0) {
    const netCents = flow.inCents - flow.outCents;
    lines.push({ kind: 'savings-rate', rate: Math.round((netCents / flow.inCents) * 10_000) / 10_000, netCents, inCents: flow.inCents });
  }
  const start = netWorthOn(db, householdId, addDaysBefore(month), today);
  if (start !== null) {
    const end = month === monthOf(today) ? netWorthNow(db, householdId) : netWorthOn(db, householdId, lastDay(month), today);
    if (end !== null) lines.push({ kind: 'net-worth', changeCents: end - start });
  }
  return lines;
}

/** The last day of the month before `month`. */
const addDaysBefore = (month: string) => lastDay(shiftMonth(month, -1));

/** Money in and out and the transaction count of one month (up to today for the month in progress). */
export function monthFlow(db: Db, householdId: string, month: string, today: string): Flow {
  if (month === monthOf(today)) return monthFlows(db, householdId, month, today).get(month)!;
  return monthFlows(db, householdId, month, `${shiftMonth(month, 1)}-01`).get(month) ?? { inCents: 0, outCents: 0, count: 0 };
}

/** The insights of `month` (not after the month of `today`). Detect the streams first. */
export function monthInsights(db: Db, householdId: string, month: string, today: string): MonthInsights {
  checkReportMonth(month, today);
  const partial = month === monthOf(today);
  const first = firstMonth(db, householdId);
  if (first === null) return { month, partial, categoryShifts: [], anomalies: [], subscriptionChanges: [], recap: [] };
  return {
    month,
    partial,
    categoryShifts: categoryShifts(db, householdId, month, partial, first),
    anomalies: anomalies(db, householdId, month, first),
    subscriptionChanges: subscriptionChanges(db, householdId, month, partial),
    recap: recap(db, householdId, month, today, monthFlow(db, householdId, month, today)),
  };
}
