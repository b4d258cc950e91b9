// A household's debts (credit and loan accounts, linked and manual) with their liability details,
// the figures derived from them, and the stored payoff plan.

import type { Db } from '../../platform/db.js';
import { HttpError } from '../../platform/errors.js';
import { DEFAULT_PLAN, debtOf, debtsAnswer, kindOf } from './rules.js';
import type { AprSlice, DebtKind, Debts, LiabilityFields, PlanSettings, StoredPlan, Strategy } from './schemas.js';

export { annualInterestCents, DEFAULT_PLAN, effectiveAprBps, kindOf, paydownPercent, rateSlices, weightedAprBps } from './rules.js';

interface DebtRow {
  id: string;
  name: string;
  mask: string | null;
  type: string;
  subtype: string | null;
  item_id: string | null;
  current_cents: number | null;
  interest_rate_bps: number | null;
  debt_kind: DebtKind | null;
  minimum_payment_cents: number | null;
  next_due_date: string | null;
  is_overdue: number | null;
  last_payment_cents: number | null;
  last_payment_date: string | null;
  origination_principal_cents: number | null;
  expected_payoff_date: string | null;
  position: number | null;
  minimum_only: number | null;
}

/** The stored plan of a household, or the default one. */
export function storedPlan(db: Db, householdId: string): StoredPlan {
  const row = db.prepare('SELECT strategy, extra_cents, updated_at FROM payoff_plans WHERE household_id = ?').get(householdId) as
    | { strategy: Strategy; extra_cents: number; updated_at: string }
    | undefined;
  return row ? { strategy: row.strategy, extraCents: row.extra_cents, updatedAt: row.updated_at } : DEFAULT_PLAN;
}

const DEBT_ROWS = `
  SELECT a.id, a.name, a.mask, a.type, a.subtype, a.item_id, a.current_cents, a.interest_rate_bps, a.debt_kind,
         a.minimum_payment_cents, a.next_due_date, a.is_overdue, a.last_payment_cents, a.last_payment_date,
         a.origination_principal_cents, a.expected_payoff_date, p.position, p.minimum_only
    FROM accounts a LEFT JOIN payoff_plan_debts p ON p.account_id = a.id
   WHERE a.household_id = ? AND a.type IN ('credit', 'loan')
   ORDER BY a.created_at, a.id`;

/**
 * The debts answer of a household on `today`: every credit and loan account, highest effective
 * rate first (unknown rates last), then larger balance, then name.
 */
export function listDebts(db: Db, householdId: string, today: string, writable: boolean): Debts {
  const rows = db.prepare(DEBT_ROWS).all(householdId) as DebtRow[];
  const aprRows = db
    .prepare(
      `SELECT s.account_id, s.type, s.apr_bps, s.balance_subject_to_apr_cents
         FROM account_aprs s JOIN accounts a ON a.id = s.account_id
        WHERE a.household_id = ? ORDER BY s.account_id, s.position`,
    )
    .all(householdId) as Array<{ account_id: string; type: string; apr_bps: number; balance_subject_to_apr_cents: number | null }>;
  const aprsOf = new Map<string, AprSlice[]>();
  for (const row of aprRows) {
    const list = aprsOf.get(row.account_id) ?? [];
    list.push({ type: row.type, aprBps: row.apr_bps, balanceSubjectToAprCents: row.balance_subject_to_apr_cents });
    aprsOf.set(row.account_id, list);
  }

  const debts = rows.map((row) =>
    debtOf({
      accountId: row.id,
      name: row.name,
      mask: row.mask,
      subtype: row.subtype,
      origin: row.item_id === null ? 'MANUAL' : 'PLAID',
      kind: kindOf(row.type, row.subtype, row.debt_kind),
      editable: writable,
      balanceCents: row.current_cents ?? 0,
      aprs: aprsOf.get(row.id) ?? [],
      interestRateBps: row.interest_rate_bps,
      minimumPaymentCents: row.minimum_payment_cents,
      nextDueDate: row.next_due_date,
      isOverdue: row.is_overdue === null ? null : row.is_overdue === 1,
      lastPaymentCents: row.last_payment_cents,
      lastPaymentDate: row.last_payment_date,
      originationPrincipalCents: row.origination_principal_cents,
      expectedPayoffDate: row.expected_payoff_date,
      payoffPosition: row.position,
      minimumOnly: row.minimum_only === 1,
    }),
  );
  return debtsAnswer(debts, today, storedPlan(db, householdId));
}

/** Stores the plan: its strategy and extra, and for every debt its place in the order and flag. */
export function savePlan(db: Db, householdId: string, plan: PlanSettings, at: string): void {
  const debtIds = new Set(
    db.prepare(`SELECT id FROM accounts WHERE household_id = ? AND type IN ('credit', 'loan')`).pluck().all(householdId) as string[],
  );
  // Ids of accounts that are gone (or never were this household's debts) are dropped.
  const order = [...new Set(plan.order)].filter((id) => debtIds.has(id));
  const minimumOnly = new Set(plan.minimumOnly.filter((id) => debtIds.has(id)));
  db.transaction(() => {
    db.prepare(
      `INSERT INTO payoff_plans (household_id, strategy, extra_cents, updated_at) VALUES (?, ?, ?, ?)
       ON CONFLICT (household_id) DO UPDATE SET strategy = excluded.strategy, extra_cents = excluded.extra_cents,
                                                updated_at = excluded.updated_at`,
    ).run(householdId, plan.strategy, plan.extraCents, at);
    db.prepare('DELETE FROM payoff_plan_debts WHERE household_id = ?').run(householdId);
    const insert = db.prepare(
      'INSERT INTO payoff_plan_debts (account_id, household_id, position, minimum_only) VALUES (?, ?, ?, ?)',
    );
    const positions = new Map(order.map((id, index) => [id, index]));
    for (const id of debtIds) {
      const position = positions.get(id) ?? null;
      const flag = minimumOnly.has(id);
      if (position !== null || flag) insert.run(id, householdId, position, flag ? 1 : 0);
    }
  })();
}

/** Stores the liability details of a linked debt of the household; 404 for any other account. */
export function updateLinkedLiability(db: Db, householdId: string, accountId: string, fields: LiabilityFields): void {
  const found = db
    .prepare(`SELECT id FROM accounts WHERE id = ? AND household_id = ? AND item_id IS NOT NULL AND type IN ('credit', 'loan')`)
    .get(accountId, householdId);
  if (!found) throw new HttpError(404, 'Debt not found.');
  writeLiability(db, accountId, fields);
}

/** Writes the liability details onto a debt account. */
export function writeLiability(db: Db, accountId: string, fields: LiabilityFields): void {
  db.prepare(
    `UPDATE accounts SET debt_kind = ?, interest_rate_bps = ?, minimum_payment_cents = ?, next_due_date = ?,
                         origination_principal_cents = ?, expected_payoff_date = ?
      WHERE id = ?`,
  ).run(
    fields.kind,
    fields.interestRateBps,
    fields.minimumPaymentCents,
    fields.nextDueDate,
    fields.originationPrincipalCents,
    fields.expectedPayoffDate,
    accountId,
  );
}

/** Whether `text` is a real calendar day written "YYYY-MM-DD". */
export function isCalendarDay(text: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}
