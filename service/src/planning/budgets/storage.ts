import type { Db } from '../../platform/db.js';
import { chosenCategory, listCategories, rememberCategory } from '../../money/categories/categories.js';
import { categoryLabel, INCOME, isTransfer, TRANSFER_CATEGORIES } from '../../money/ledger/money-rules.js';
import { HttpError } from '../../platform/errors.js';
import type { BudgetBody } from './schemas.js';
import { budgetsMonthOf, type BudgetsMonth } from './rules.js';

/**
 * What the household spent in `month`, by category (the key null for transactions without one):
 * the spending rule applied to the month totals of whole transactions and to the parts of split
 * ones. Hidden transactions are not counted, as the ledger does not show them. With `through`, only
 * the transactions dated up to that day count (a month in progress, as its money out does).
 */
export function monthSpending(db: Db, householdId: string, month: string, through = `${month}-31`): Map<string | null, number> {
  const spend = new Map<string | null, number>();
  const add = (category: string | null, cents: number) => {
    if (cents > 0) spend.set(category, (spend.get(category) ?? 0) + cents);
  };
  // A whole month from the ledger's month totals; part of one (up to `through`) from its transactions.
  const whole = through >= `${month}-31`;
  const groups = (
    whole
      ? db.prepare(
          `SELECT NULLIF(category, '') AS category, NULLIF(detailed, '') AS detailed, paired, SUM(in_cents - cents) AS outCents
             FROM ledger_month_totals WHERE household_id = ? AND month = ? AND split = 0
            GROUP BY 1, 2, 3`,
        )
      : db.prepare(
          `SELECT NULLIF(t.category, '') AS category, NULLIF(t.plaid_category_detailed, '') AS detailed, t.pair_id IS NOT NULL AS paired,
                  -SUM(t.amount_cents) AS outCents
             FROM transactions t
            WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ? AND t.split_count = 0
            GROUP BY 1, 2, 3`,
        )
  ).all(...(whole ? [householdId, month] : [householdId, `${month}-01`, through])) as Array<{
    category: string | null;
    detailed: string | null;
    paired: number;
    outCents: number;
  }>;
  for (const group of groups) {
    if (isTransfer({ category: group.category, categoryDetailed: group.detailed, paired: group.paired === 1, split: false })) continue;
    add(group.category, group.outCents);
  }
  // A split transaction is a transfer only when paired; money in spends nothing.
  const parts = db
    .prepare(
      `SELECT s.category, -SUM(s.amount_cents) AS cents
         FROM transactions t CROSS JOIN transaction_splits s ON s.transaction_id = t.id
        WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ? AND t.split_count > 0
          AND t.pair_id IS NULL AND t.amount_cents < 0
        GROUP BY 1`,
    )
    .all(householdId, `${month}-01`, through) as Array<{ category: string | null; cents: number }>;
  for (const part of parts) add(part.category, part.cents);
  return spend;
}

/** The limits that hold in `month`: each category's latest limit set in that month or before. */
export function monthLimits(db: Db, householdId: string, month: string): Map<string, number> {
  const rows = db
    .prepare(
      `SELECT b.category, b.limit_cents AS limitCents FROM budgets b
        WHERE b.household_id = ? AND b.from_month = (
                SELECT MAX(x.from_month) FROM budgets x
                 WHERE x.household_id = b.household_id AND x.category = b.category AND x.from_month <= ?)
          AND b.limit_cents IS NOT NULL`,
    )
    .all(householdId, month) as Array<{ category: string; limitCents: number }>;
  return new Map(rows.map((row) => [row.category, row.limitCents]));
}

/** The budgets of `month` as the page shows them, seen from the calendar day `today`. */
export function budgetsMonth(db: Db, householdId: string, month: string, today: string): BudgetsMonth {
  return budgetsMonthOf(month, today, monthSpending(db, householdId, month), monthLimits(db, householdId, month), listCategories(db, householdId));
}

/**
 * Sets the limit of `category` from `month` on (until a limit set for a later month); a null limit
 * ends the budget from that month on. A new category name becomes one of the household's own.
 */
export function setBudget(
  db: Db,
  householdId: string,
  change: BudgetBody,
  now: number,
): void {
  db.transaction(() => {
    const category = chosenCategory(db, householdId, change.category);
    // Money moved between the household's own accounts, or coming in, is not spending to limit.
    // Clearing a limit stays allowed so one set before this check can be removed.
    if (change.limitCents !== null && (TRANSFER_CATEGORIES.includes(category) || category === INCOME)) {
      throw new HttpError(400, `${categoryLabel(category)} is not spending, so it cannot have a budget.`);
    }
    if (change.limitCents !== null) rememberCategory(db, householdId, category, now);
    db.prepare(
      `INSERT INTO budgets (household_id, category, from_month, limit_cents, updated_at) VALUES (?, ?, ?, ?, ?)
       ON CONFLICT (household_id, category, from_month) DO UPDATE SET limit_cents = excluded.limit_cents,
                                                                      updated_at = excluded.updated_at`,
    ).run(householdId, category, change.month, change.limitCents, new Date(now).toISOString());
  })();
}
