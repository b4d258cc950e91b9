/**
 * The demo household's savings: its savings account and CD form the pool, and four goals show
 * every state the page has: one funded, one filling on track for its date, one waiting behind its
 * date, and one without a date on pace. Targets are set from the pool and its trend at seeding, so
 * the states hold whatever the generated history gives. Runs after the daily balance records.
 */
import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';
import { addGoal, savingsOf, setPool } from './storage.js';
import { DAYS_PER_MONTH } from './rules.js';

export const DEMO_POOL_ACCOUNTS = ['Rainy Day Savings', '12-Month CD'] as const;

const wholeHundreds = (cents: number) => Math.ceil(cents / 10_000) * 10_000;

export function seedDemoSavings(db: Db, householdId: string, today: string, now: number): void {
  const ids = DEMO_POOL_ACCOUNTS.map(
    (name) => db.prepare('SELECT id FROM accounts WHERE household_id = ? AND name = ?').pluck().get(householdId, name) as string | undefined,
  ).filter((id): id is string => id !== undefined);
  setPool(db, householdId, ids);
  const { poolCents, observedMonthlyCents } = savingsOf(db, householdId, today);
  const perDay = observedMonthlyCents !== null && observedMonthlyCents > 0 ? observedMonthlyCents / DAYS_PER_MONTH : null;

  const emergency = 1_000_000;
  addGoal(db, householdId, { name: 'Emergency fund', targetCents: emergency, targetDate: null }, now);
  // Filling: all but $2,500 is there; wanted two months after the trend reaches it.
  const roof = wholeHundreds(Math.max(poolCents - emergency, 0) + 250_000);
  const roofDays = perDay === null ? 365 : Math.max(180, Math.ceil(250_000 / perDay) + 60);
  addGoal(db, householdId, { name: 'New roof', targetCents: roof, targetDate: addDays(today, roofDays) }, now);
  // Waiting behind the roof, and wanted sooner than the pool can get there.
  addGoal(db, householdId, { name: 'Japan trip', targetCents: 600_000, targetDate: addDays(today, 120) }, now);
  addGoal(db, householdId, { name: 'Sabbatical', targetCents: 1_800_000, targetDate: null }, now);
}
