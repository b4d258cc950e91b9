/**
 * Every account's balance at the end of each past day, worked out when asked from what the
 * household holds now, and the household's net-worth history drawn from it. Nothing is written
 * as days pass, so a history is as true on any later day as on the day it was first read:
 *
 * - a linked account, or a manual account that follows its own register, counts from its first
 *   transaction (or the day it was added, when earlier); the balance of a day is today's balance
 *   with every later transaction up to today undone (for debts, the amount owed: money into the
 *   account lowered it, so undoing it raises it again);
 * - a manual account that tracks a value counts from its first value; a day's balance is the
 *   value recorded on or before that day.
 */
import type { Db } from '../../platform/db.js';
import { addDays, daysBetween } from '../../platform/days.js';
import { dayIndex } from '../recurring/rules.js';
import type { History, HistoryPoint, HistoryRange } from './schemas.js';

export const RANGE_DAYS: Record<Exclude<HistoryRange, 'all'>, number> = { '1m': 30, '3m': 90, '1y': 365 };

export const isDebtType = (type: string) => type === 'credit' || type === 'loan';

interface AccountRow {
  id: string;
  type: string;
  balanceMode: 'LEDGER' | 'VALUATION' | null;
  currentCents: number | null;
  createdDay: string;
  openingDate: string | null;
}

/** One account's balances over a run of days. */
export interface AccountDays {
  id: string;
  type: string;
  debt: boolean;
  /** The first day the account has a balance. */
  start: string;
  /** Today's balance (the account's current one). */
  currentCents: number | null;
  /** Balance at the end of `from` + i days; null before `start`. */
  balances: Array<number | null>;
}

export interface DailyBalances {
  from: string;
  to: string;
  accounts: AccountDays[];
}

/**
 * The balance of each of the household's accounts (or of `accountIds`) at the end of every day
 * from `from` through `to` (not after `today`). An account without any value is left out.
 */
export function dailyBalances(db: Db, householdId: string, from: string, to: string, today: string, accountIds?: readonly string[]): DailyBalances {
  const rows = (
    db
      .prepare(
        `SELECT id, type, balance_mode AS balanceMode, current_cents AS currentCents, substr(created_at, 1, 10) AS createdDay,
                opening_date AS openingDate
           FROM accounts WHERE household_id = ? ORDER BY created_at, id`,
      )
      .all(householdId) as AccountRow[]
  ).filter((row) => accountIds === undefined || accountIds.includes(row.id));
  const days = Math.max(0, daysBetween(from, to) + 1);
  const firstMovement = db.prepare('SELECT MIN(date) FROM transactions WHERE account_id = ?').pluck();
  const later = db.prepare('SELECT IFNULL(SUM(amount_cents), 0) FROM transactions WHERE account_id = ? AND date > ?').pluck();
  const movements = db.prepare(
    'SELECT date, SUM(amount_cents) AS cents FROM transactions WHERE account_id = ? AND date > ? AND date <= ? GROUP BY date ORDER BY date DESC',
  );
  const values = db.prepare('SELECT date, value_cents AS cents FROM account_values WHERE account_id = ? ORDER BY date');
  const accounts: AccountDays[] = [];
  const fromIndex = dayIndex(from);
  /** Sets the balance of the days `fromDay` through `toDay` (day numbers), where they lie in the run. */
  const fill = (balances: Array<number | null>, fromDay: number, toDay: number, cents: number | null) => {
    for (let i = Math.max(0, fromDay - fromIndex), last = Math.min(days - 1, toDay - fromIndex); i <= last; i++) balances[i] = cents;
  };
  for (const row of rows) {
    const debt = isDebtType(row.type);
    const balances: Array<number | null> = new Array(days).fill(null);
    let start: string;
    if (row.balanceMode === 'VALUATION') {
      const recorded = values.all(row.id) as Array<{ date: string; cents: number }>;
      if (recorded.length === 0) continue;
      start = recorded[0]!.date;
      recorded.forEach((value, index) => {
        const next = recorded[index + 1];
        fill(balances, dayIndex(value.date), next ? dayIndex(next.date) - 1 : days + fromIndex, value.cents);
      });
    } else {
      if (row.currentCents === null) continue;
      const first = firstMovement.get(row.id) as string | null;
      const added = row.balanceMode === 'LEDGER' ? (row.openingDate ?? row.createdDay) : row.createdDay;
      start = first !== null && first < added ? first : added;
      // A debt's balance is what is owed: money into the account lowers it.
      const sign = debt ? -1 : 1;
      // A register may hold entries dated after today, which its current balance already counts.
      let balance = row.currentCents - (row.balanceMode === 'LEDGER' ? sign * (later.get(row.id, today) as number) : 0);
      // Walking back from today: the days back to a movement's day end on `balance`; the days
      // before it had the movement undone.
      let day = dayIndex(today);
      for (const movement of movements.raw().iterate(row.id, from, today) as Iterable<[string, number]>) {
        const moved = dayIndex(movement[0]);
        fill(balances, moved, day, balance);
        balance -= sign * movement[1];
        day = moved - 1;
      }
      fill(balances, fromIndex, day, balance);
      fill(balances, fromIndex, dayIndex(start) - 1, null);
    }
    accounts.push({ id: row.id, type: row.type, debt, start, currentCents: row.currentCents, balances });
  }
  return { from, to, accounts };
}

/** The first day any of the household's accounts has a balance; null when none has. */
export function firstBalanceDay(db: Db, householdId: string): string | null {
  const row = db
    .prepare(
      `SELECT MIN(day) FROM (
         SELECT MIN(MIN(IFNULL(a.opening_date, substr(a.created_at, 1, 10)), IFNULL((SELECT MIN(t.date) FROM transactions t WHERE t.account_id = a.id), '9999'))) AS day
           FROM accounts a WHERE a.household_id = ? AND a.current_cents IS NOT NULL AND a.balance_mode IS NOT 'VALUATION'
         UNION ALL
         SELECT MIN(v.date) FROM account_values v JOIN accounts a ON a.id = v.account_id WHERE a.household_id = ?)`,
    )
    .pluck()
    .get(householdId, householdId) as string | null;
  return row;
}

/** The signed total of the balances given (debts count against it); null without any. */
function pointOf(date: string, balances: Iterable<{ debt: boolean; cents: number | null | undefined }>): HistoryPoint | null {
  let assetCents = 0;
  let debtCents = 0;
  let counted = 0;
  for (const { debt, cents } of balances) {
    if (cents === null || cents === undefined) continue;
    counted++;
    if (debt) debtCents -= cents;
    else assetCents += cents;
  }
  return counted === 0 ? null : { date, netCents: assetCents + debtCents, assetCents, debtCents };
}

const onDay = (accounts: readonly AccountDays[], i: number) => accounts.map((account) => ({ debt: account.debt, cents: account.balances[i] }));

/**
 * Net worth for each day of the range (from today back its number of days, or from the first
 * day any account has a balance), oldest first. Today uses the current balances of every account
 * that has one.
 */
export function netWorthHistory(db: Db, householdId: string, range: HistoryRange, today: string): History {
  const first = firstBalanceDay(db, householdId);
  const start = range === 'all' ? (first ?? today) : addDays(today, -RANGE_DAYS[range]);
  const from = first !== null && first > start ? first : start;
  const points: HistoryPoint[] = [];
  if (from < today) {
    const { accounts } = dailyBalances(db, householdId, from, addDays(today, -1), today);
    for (let i = 0, date = from; date < today; i++, date = addDays(date, 1)) {
      const point = pointOf(date, onDay(accounts, i));
      if (point) points.push(point);
    }
  }
  const current = db
    .prepare('SELECT type, current_cents AS cents FROM accounts WHERE household_id = ? AND current_cents IS NOT NULL')
    .all(householdId) as Array<{ type: string; cents: number }>;
  const now = pointOf(today, current.map((row) => ({ debt: isDebtType(row.type), cents: row.cents })));
  if (now) points.push(now);
  const since = first !== null && first < today ? first : points.length > 0 ? today : null;
  return { points, trackingSince: since };
}

/** Net worth at the end of `day` (before today) from the balances worked out; null when no account had one. */
export function netWorthOn(db: Db, householdId: string, day: string, today: string): number | null {
  const { accounts } = dailyBalances(db, householdId, day, day, today);
  return pointOf(day, onDay(accounts, 0))?.netCents ?? null;
}
