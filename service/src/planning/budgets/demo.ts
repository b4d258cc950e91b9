import type { Db } from '../../platform/db.js';
import { dayOfMonth, lastDayOfMonth } from '../../platform/days.js';
import { monthSpending } from './storage.js';

/**
 * The demo household's budgets, set a year back so that past months show them too, with limits
 * chosen from this month's spending so that the current month shows a card in every state: one
 * over its limit, some ahead of the month's pace and some on pace. Runs after the ledger is seeded.
 */
export function seedDemoBudgets(db: Db, householdId: string, today: string, now: number): void {
  const month = today.slice(0, 7);
  const fromYear = Number(month.slice(0, 4)) - 1;
  const from = `${fromYear}${month.slice(4)}`;
  const spend = monthSpending(db, householdId, month);
  const tick = dayOfMonth(today) / lastDayOfMonth(today);
  const dollars = (cents: number) => Math.max(100, Math.ceil(cents / 100) * 100);
  const spent = (category: string) => spend.get(category) ?? 0;
  const limits: Array<[string, number]> = [
    // Over: a fifth more spent than the limit (a fixed limit early in a month with no spend yet).
    ['FOOD_AND_DRINK', spent('FOOD_AND_DRINK') > 0 ? Math.max(100, Math.floor((spent('FOOD_AND_DRINK') * 5) / 6 / 100) * 100) : 40_000],
    // Ahead: the fill halfway between the day marker and the end of the bar.
    ['GENERAL_MERCHANDISE', spent('GENERAL_MERCHANDISE') > 0 ? dollars(spent('GENERAL_MERCHANDISE') / ((tick + 1) / 2)) : 30_000],
    ['Pets', spent('Pets') > 0 ? dollars(spent('Pets') / ((tick + 1) / 2)) : 10_000],
    // On pace: the fill at half the day marker.
    ['TRANSPORTATION', spent('TRANSPORTATION') > 0 ? dollars(spent('TRANSPORTATION') / (tick / 2)) : 25_000],
    ['Subscriptions', spent('Subscriptions') > 0 ? dollars(spent('Subscriptions') / (tick / 2)) : 6_000],
  ];
  const insert = db.prepare(
    'INSERT INTO budgets (household_id, category, from_month, limit_cents, updated_at) VALUES (?, ?, ?, ?, ?)',
  );
  const at = new Date(now).toISOString();
  for (const [category, limitCents] of limits) insert.run(householdId, category, from, limitCents, at);
}
