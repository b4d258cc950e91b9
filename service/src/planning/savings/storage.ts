/**
 * The household's savings: its goals, the accounts that form its pool, and the answer every
 * savings call returns (the pool, its trend over the pool's past balances, the goals' figures).
 */
import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { dailyBalances } from '../dashboard/history.js';
import { HISTORY_DAYS, savingsFigures, type GoalInput, type PoolPoint } from './rules.js';
import { MAX_GOALS, type GoalFields, type PoolAccount, type Savings } from './schemas.js';

export const GOAL_NOT_FOUND = 'Goal not found.';
export const TOO_MANY_GOALS = `A household can have up to ${MAX_GOALS.toLocaleString('en-US')} goals. Delete one to add another.`;

/** Cash accounts (checking, savings, CDs, money market, manual cash) can hold savings. */
function poolAccounts(db: Db, householdId: string): Array<PoolAccount & { known: boolean }> {
  const rows = db
    .prepare(
      `SELECT a.id, a.name, a.mask, a.subtype, a.current_cents AS currentCents, p.account_id IS NOT NULL AS inPool
         FROM accounts a LEFT JOIN savings_pool_accounts p ON p.household_id = a.household_id AND p.account_id = a.id
        WHERE a.household_id = ? AND a.type = 'depository'
        ORDER BY a.created_at, a.rowid`,
    )
    .all(householdId) as Array<{ id: string; name: string; mask: string | null; subtype: string | null; currentCents: number | null; inPool: number }>;
  return rows.map((row) => ({
    id: row.id,
    name: row.name,
    mask: row.mask,
    subtype: row.subtype,
    currentCents: row.currentCents ?? 0,
    inPool: row.inPool === 1,
    known: row.currentCents !== null,
  }));
}

/**
 * The pool's value on each day from today − 90 through today on which every pool account has a
 * balance: the balances worked out for the days before today, and today's current balances.
 */
export function poolHistory(
  db: Db,
  householdId: string,
  pool: ReadonlyArray<{ id: string; currentCents: number; known: boolean }>,
  today: string,
): PoolPoint[] {
  if (pool.length === 0) return [];
  const from = addDays(today, -HISTORY_DAYS);
  const { accounts } = dailyBalances(db, householdId, from, addDays(today, -1), today, pool.map((account) => account.id));
  const points: PoolPoint[] = [];
  if (accounts.length === pool.length) {
    for (let i = 0, date = from; date < today; i++, date = addDays(date, 1)) {
      let cents = 0;
      let complete = true;
      for (const account of accounts) {
        const balance = account.balances[i];
        if (balance === null || balance === undefined) complete = false;
        else cents += balance;
      }
      if (complete) points.push({ date, cents });
    }
  }
  if (pool.every((account) => account.known)) {
    points.push({ date: today, cents: pool.reduce((sum, account) => sum + account.currentCents, 0) });
  }
  return points;
}

function goalsOf(db: Db, householdId: string): GoalInput[] {
  return db
    .prepare(
      `SELECT id, name, target_cents AS targetCents, target_date AS targetDate, position
         FROM savings_goals WHERE household_id = ? ORDER BY position, created_at, id`,
    )
    .all(householdId) as GoalInput[];
}

/** Everything the savings page shows, as of `today`. */
export function savingsOf(db: Db, householdId: string, today: string): Savings {
  const candidates = poolAccounts(db, householdId);
  const pool = candidates.filter((account) => account.inPool);
  return savingsFigures(
    candidates.map(({ known: _known, ...account }) => account),
    poolHistory(db, householdId, pool, today),
    goalsOf(db, householdId),
    today,
  );
}

/** Adds a goal after the household's last one. */
export function addGoal(db: Db, householdId: string, fields: GoalFields, now: number): string {
  const id = randomUUID();
  db.transaction(() => {
    const count = db.prepare('SELECT COUNT(*) FROM savings_goals WHERE household_id = ?').pluck().get(householdId) as number;
    if (count >= MAX_GOALS) throw new HttpError(400, TOO_MANY_GOALS);
    const last = db.prepare('SELECT MAX(position) FROM savings_goals WHERE household_id = ?').pluck().get(householdId) as number | null;
    db.prepare(
      'INSERT INTO savings_goals (id, household_id, name, target_cents, target_date, position, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    ).run(id, householdId, fields.name, fields.targetCents, fields.targetDate, last === null ? 0 : last + 1, new Date(now).toISOString());
  })();
  return id;
}

export function updateGoal(db: Db, householdId: string, id: string, fields: GoalFields): void {
  const changed = db
    .prepare('UPDATE savings_goals SET name = ?, target_cents = ?, target_date = ? WHERE id = ? AND household_id = ?')
    .run(fields.name, fields.targetCents, fields.targetDate, id, householdId).changes;
  if (changed === 0) throw new HttpError(404, GOAL_NOT_FOUND);
}

export function deleteGoal(db: Db, householdId: string, id: string): void {
  const changed = db.prepare('DELETE FROM savings_goals WHERE id = ? AND household_id = ?').run(id, householdId).changes;
  if (changed === 0) throw new HttpError(404, GOAL_NOT_FOUND);
}

/** Puts the goals in the order of `ids`, which must name every goal of the household once. */
export function reorderGoals(db: Db, householdId: string, ids: readonly string[]): void {
  db.transaction(() => {
    const current = new Set(goalsOf(db, householdId).map((goal) => goal.id));
    const given = new Set(ids);
    if (given.size !== ids.length || given.size !== current.size || ids.some((id) => !current.has(id))) {
      throw new HttpError(400, 'The order must list every goal once.');
    }
    const set = db.prepare('UPDATE savings_goals SET position = ? WHERE id = ? AND household_id = ?');
    ids.forEach((id, position) => set.run(position, id, householdId));
  })();
}

/** Makes the pool exactly the given accounts, each of which must be one that can join it. */
export function setPool(db: Db, householdId: string, accountIds: readonly string[]): void {
  db.transaction(() => {
    const allowed = new Set(poolAccounts(db, householdId).map((account) => account.id));
    if (accountIds.some((id) => !allowed.has(id))) throw new HttpError(400, 'Choose from the accounts listed.');
    db.prepare('DELETE FROM savings_pool_accounts WHERE household_id = ?').run(householdId);
    const add = db.prepare('INSERT OR IGNORE INTO savings_pool_accounts (household_id, account_id) VALUES (?, ?)');
    for (const id of accountIds) add.run(householdId, id);
  })();
}
