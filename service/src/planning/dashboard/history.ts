/**
 * Daily balance records of accounts and the household's net-worth history drawn from them. A
 * record is an account's balance at the end of a day as the bank reported it (for debts, the
 * amount owed). Today's point always comes from the current balances.
 */
import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';

export type HistoryRange = '1m' | '3m' | '1y' | 'all';
export const RANGE_DAYS: Record<Exclude<HistoryRange, 'all'>, number> = { '1m': 30, '3m': 90, '1y': 365 };

export interface HistoryPoint {
  date: string;
  netCents: number;
  assetCents: number;
  debtCents: number;
}

export interface History {
  points: HistoryPoint[];
  trackingSince: string | null;
}

const isDebtType = (type: string) => type === 'credit' || type === 'loan';

/**
 * Records for each of `days` days before today, walked back from an account's current balance
 * through its transactions: the day before a day had that day's transactions undone.
 */
export function recordBalanceHistory(db: Db, householdId: string, today: string, days: number): void {
  const accounts = db
    .prepare('SELECT id, type, current_cents AS currentCents FROM accounts WHERE household_id = ? AND current_cents IS NOT NULL')
    .all(householdId) as Array<{ id: string; type: string; currentCents: number }>;
  const movement = db.prepare(
    'SELECT date, SUM(amount_cents) AS cents FROM transactions WHERE account_id = ? AND date > ? AND date <= ? GROUP BY date',
  );
  const insert = db.prepare(
    `INSERT INTO daily_balances (account_id, date, household_id, balance_cents) VALUES (?, ?, ?, ?)
     ON CONFLICT (account_id, date) DO UPDATE SET balance_cents = excluded.balance_cents`,
  );
  const from = addDays(today, -days);
  for (const account of accounts) {
    const byDay = new Map(
      (movement.all(account.id, from, today) as Array<{ date: string; cents: number }>).map((row) => [row.date, row.cents]),
    );
    // A debt's balance is what is owed: money into the account lowers it.
    const sign = isDebtType(account.type) ? -1 : 1;
    let balance = account.currentCents;
    for (let day = today; day > from; day = addDays(day, -1)) {
      balance -= sign * (byDay.get(day) ?? 0);
      insert.run(account.id, addDays(day, -1), householdId, balance);
    }
  }
}

/**
 * Net worth for each day of the range (from today back its number of days, or from the first
 * record), oldest first. An account counts from its first record on, with its latest record of
 * each day; today uses the current balances of every account that has one.
 */
export function netWorthHistory(db: Db, householdId: string, range: HistoryRange, today: string): History {
  const first = db.prepare('SELECT MIN(date) FROM daily_balances WHERE household_id = ?').pluck().get(householdId) as string | null;
  const accounts = db
    .prepare('SELECT id, type, current_cents AS currentCents FROM accounts WHERE household_id = ?')
    .all(householdId) as Array<{ id: string; type: string; currentCents: number | null }>;
  const debt = new Map(accounts.map((account) => [account.id, isDebtType(account.type)]));
  const start = range === 'all' ? (first ?? today) : addDays(today, -RANGE_DAYS[range]);
  const from = first !== null && first > start ? first : start;

  // Each account's balance on the day before the range, then every record inside it.
  const current = new Map<string, number>();
  const before = db
    .prepare(
      `SELECT account_id AS accountId, balance_cents AS cents, MAX(date) FROM daily_balances
        WHERE household_id = ? AND date < ? GROUP BY account_id`,
    )
    .all(householdId, from) as Array<{ accountId: string; cents: number }>;
  for (const row of before) current.set(row.accountId, row.cents);
  const records = db
    .prepare(
      `SELECT account_id AS accountId, date, balance_cents AS cents FROM daily_balances
        WHERE household_id = ? AND date >= ? AND date < ? ORDER BY date`,
    )
    .all(householdId, from, today) as Array<{ accountId: string; date: string; cents: number }>;

  const points: HistoryPoint[] = [];
  const pointOf = (date: string): HistoryPoint => {
    let assetCents = 0;
    let debtCents = 0;
    for (const [accountId, cents] of current) {
      if (debt.get(accountId)) debtCents -= cents;
      else assetCents += cents;
    }
    return { date, netCents: assetCents + debtCents, assetCents, debtCents };
  };
  let next = 0;
  for (let date = from; date < today; date = addDays(date, 1)) {
    while (next < records.length && records[next]!.date <= date) {
      current.set(records[next]!.accountId, records[next]!.cents);
      next++;
    }
    if (current.size > 0) points.push(pointOf(date));
  }
  current.clear();
  for (const account of accounts) if (account.currentCents !== null) current.set(account.id, account.currentCents);
  if (current.size > 0) points.push(pointOf(today));
  return { points, trackingSince: first ?? (points.length > 0 ? today : null) };
}
