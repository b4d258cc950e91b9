/**
 * The thirty-day cash forecast: for each cash account (linked bank accounts and manual cash
 * registers), the balance day by day from today's balance and the expected charges and deposits
 * of its streams and of its recurring transfers (on the account they leave and the one they
 * reach), with the user's planned entries and adjusted occurrences.
 */
import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { freeText } from '../../platform/text.js';
import { ENTRY_LABEL_MAX, type AccountForecast, type BalancePoint, type EntryBody, type Forecast, type ForecastEvent } from './schemas.js';

export type { BalancePoint };
import { byText, expectedDates, type Frequency, type Lifecycle, type Direction } from '../recurring/rules.js';
import { scheduledStreams, transferStreams } from '../recurring/storage.js';

export { lowestOfAll } from './rules.js';

export const FORECAST_DAYS = 30;

export interface ForecastStream {
  id: string;
  label: string;
  direction: Direction;
  frequency: Frequency;
  averageCents: number;
  predictedNextDate: string | null;
  missingSince: string | null;
  lifecycle: Lifecycle;
  cancelEffective: string | null;
  lastDate?: string;
  chargeDates: string[];
}

export interface ForecastEntry {
  id: string;
  label: string;
  date: string;
  amountCents: number;
}

/** An adjusted occurrence's id: "<source id>:<YYYY-MM-DD>". */
const ADJUSTED_ID = /^([^:]+):(\d{4}-\d{2}-\d{2})$/;

/**
 * One account's forecast. Each running stream (not missing, not cancelled) gives an event on
 * every expected date from today through the end; a cancelling stream stops after its
 * cancellation date (the last charge expected); a stream without a next date is counted in `undatedSources`. A saved entry whose id names
 * a predicted occurrence replaces it; other entries are added as they are. The balance of a day
 * is today's balance plus every event up to and including that day.
 */
export function accountForecast(
  account: { id: string; institutionName: string; name: string; mask: string | null; balanceCents: number | null },
  streams: readonly ForecastStream[],
  entries: readonly ForecastEntry[],
  today: string,
): AccountForecast {
  const end = addDays(today, FORECAST_DAYS);
  const events = new Map<string, ForecastEvent>();
  let undated = 0;
  for (const stream of streams) {
    if (stream.lifecycle === 'CANCELLED') continue;
    if (stream.predictedNextDate === null) {
      undated++;
      continue;
    }
    for (const date of expectedDates(stream, end)) {
      if (date < today) continue;
      // The cancellation date is the last charge expected: it counts, the ones after it do not.
      if (stream.lifecycle === 'CANCELLING' && stream.cancelEffective !== null && stream.cancelEffective < date) break;
      const id = `${stream.id}:${date}`;
      const sign = stream.direction === 'OUTFLOW' ? -1 : 1;
      events.set(id, { id, streamId: stream.id, label: stream.label, date, amountCents: sign * stream.averageCents, manual: false });
    }
  }
  const streamIds = new Set(streams.map((stream) => stream.id));
  for (const entry of entries) {
    // An adjusted occurrence replaces the predicted one even once its own (earlier) date has passed.
    events.delete(entry.id);
    if (entry.date < today || entry.date > end) continue;
    const source = ADJUSTED_ID.exec(entry.id)?.[1] ?? null;
    events.set(entry.id, {
      id: entry.id,
      label: entry.label,
      date: entry.date,
      amountCents: entry.amountCents,
      streamId: source !== null && streamIds.has(source) ? source : null,
      manual: true,
    });
  }
  const ordered = [...events.values()].sort((a, b) => byText(a.date, b.date) || a.amountCents - b.amountCents || byText(a.id, b.id));

  const points: BalancePoint[] = [];
  let lowest: BalancePoint | null = null;
  if (account.balanceCents !== null) {
    let balance = account.balanceCents;
    let next = 0;
    for (let date = today; date <= end; date = addDays(date, 1)) {
      while (next < ordered.length && ordered[next]!.date <= date) balance += ordered[next++]!.amountCents;
      const point = { date, balanceCents: balance };
      points.push(point);
      if (lowest === null || balance < lowest.balanceCents) lowest = point;
    }
  }
  return {
    id: account.id,
    institutionName: account.institutionName,
    name: account.name,
    mask: account.mask,
    points,
    events: ordered,
    lowest,
    undatedSources: undated,
  };
}

interface CashAccountRow {
  id: string;
  institutionName: string;
  name: string;
  mask: string | null;
  balanceCents: number | null;
}

/** Cash accounts: linked bank accounts (checking, savings, CDs) and manual cash registers. */
export const CASH_ACCOUNT_SQL = `a.type = 'depository' AND (a.item_id IS NOT NULL OR a.balance_mode = 'LEDGER')`;

/** The household's cash accounts, linked ones first, in the order they were added. */
export function cashAccounts(db: Db, householdId: string): CashAccountRow[] {
  return db
    .prepare(
      `SELECT a.id, COALESCE(i.institution_name, 'Manual') AS institutionName, a.name, a.mask, a.current_cents AS balanceCents
         FROM accounts a LEFT JOIN plaid_items i ON i.id = a.item_id
        WHERE a.household_id = ? AND ${CASH_ACCOUNT_SQL}
        ORDER BY a.item_id IS NULL, i.created_at, a.created_at, a.rowid`,
    )
    .all(householdId) as CashAccountRow[];
}

export function buildForecast(db: Db, householdId: string, today: string): Forecast {
  const cash = cashAccounts(db, householdId);
  const streams = [...scheduledStreams(db, householdId, today), ...transferStreams(db, householdId, cash.map((account) => account.id), today)];
  const entries = db
    .prepare('SELECT account_id AS accountId, id, label, date, amount_cents AS amountCents FROM forecast_entries WHERE household_id = ?')
    .all(householdId) as Array<ForecastEntry & { accountId: string }>;
  const accounts = cash.map((account) =>
    accountForecast(
      account,
      streams.filter((stream) => stream.accountId === account.id),
      entries.filter((entry) => entry.accountId === account.id),
      today,
    ),
  );
  return { today, end: addDays(today, FORECAST_DAYS), accounts };
}

function requireCashAccount(db: Db, householdId: string, accountId: string): void {
  if (!cashAccounts(db, householdId).some((account) => account.id === accountId)) {
    throw new HttpError(404, 'No such cash account.');
  }
}

/** Saves a planned entry or an adjusted occurrence on one of the household's cash accounts. */
export function saveEntry(db: Db, householdId: string, accountId: string, id: string, body: EntryBody, today: string, now: number): void {
  requireCashAccount(db, householdId, accountId);
  const label = freeText(body.label, { label: 'Entry names', max: ENTRY_LABEL_MAX, required: 'Give the entry a name.' });
  if (body.amountCents === 0) throw new HttpError(400, 'The amount must not be zero.');
  if (body.date <= today || body.date > addDays(today, FORECAST_DAYS) || addDays(body.date, 0) !== body.date) {
    throw new HttpError(400, `Pick a day from tomorrow to ${FORECAST_DAYS} days ahead.`);
  }
  db.prepare(
    `INSERT INTO forecast_entries (account_id, id, household_id, label, date, amount_cents, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (account_id, id) DO UPDATE SET label = excluded.label, date = excluded.date, amount_cents = excluded.amount_cents`,
  ).run(accountId, id, householdId, label, body.date, body.amountCents, new Date(now).toISOString());
}

export function removeEntry(db: Db, householdId: string, accountId: string, id: string): void {
  requireCashAccount(db, householdId, accountId);
  const removed = db.prepare('DELETE FROM forecast_entries WHERE account_id = ? AND id = ? AND household_id = ?').run(accountId, id, householdId);
  if (removed.changes === 0) throw new HttpError(404, 'No such forecast entry.');
}
