/** What a household's monthly report holds, read from its data. */
import type { Db } from '../../platform/db.js';
import { lastDayOfMonth } from '../../platform/days.js';
import { monthSpending } from '../budgets/storage.js';
import type { ReportAccount, ReportData } from './pdf.js';
import { monthFlow, monthInsights } from './storage.js';
import { dailyBalances } from '../dashboard/history.js';

/**
 * The report of `month` (not after the month of `today`): its cash flow, spending by category,
 * the balance at the end of the month of every account that had one then (today's for the month in
 * progress) and its insights.
 */
export function monthReport(db: Db, householdId: string, month: string, today: string): ReportData {
  const insights = monthInsights(db, householdId, month, today);
  const last = `${month}-${String(lastDayOfMonth(`${month}-01`)).padStart(2, '0')}`;
  const flow = monthFlow(db, householdId, month, today);
  const householdName = (db.prepare('SELECT name FROM households WHERE id = ?').pluck().get(householdId) as string | undefined) ?? 'Household';
  const categories = [...monthSpending(db, householdId, month, insights.partial ? today : undefined)]
    .map(([category, cents]) => ({ category, cents }))
    .sort((a, b) => b.cents - a.cents);
  const rows = db
    .prepare('SELECT a.id, a.name, a.mask, a.type, a.current_cents AS currentCents FROM accounts a WHERE a.household_id = ? ORDER BY a.created_at, a.name')
    .all(householdId) as Array<{ id: string; name: string; mask: string | null; type: string; currentCents: number | null }>;
  const ended = insights.partial ? new Map<string, number | null>() : monthEnd(db, householdId, last, today);
  const accounts: ReportAccount[] = [];
  for (const row of rows) {
    // A finished month lists what existed at its end: an account with no balance by then (added
    // or first valued later) is left out.
    const balanceCents = insights.partial ? row.currentCents : (ended.get(row.id) ?? null);
    if (balanceCents === null) continue;
    accounts.push({ name: row.name, mask: row.mask, type: row.type, balanceCents });
  }
  return {
    householdName,
    month,
    from: `${month}-01`,
    to: insights.partial ? today : last,
    partial: insights.partial,
    inCents: flow.inCents,
    outCents: flow.outCents,
    transactionCount: flow.count,
    categories,
    accounts,
    insights,
    madeOn: today,
  };
}

/** Each account's balance at the end of `day`. */
function monthEnd(db: Db, householdId: string, day: string, today: string): Map<string, number | null> {
  return new Map(dailyBalances(db, householdId, day, day, today).accounts.map((account) => [account.id, account.balances[0] ?? null]));
}
