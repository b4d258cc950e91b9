import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { HttpError } from '../../platform/errors.js';
import { chosenCategory, rememberCategory } from './categories.js';
import type { Merchant, Rule } from './schemas.js';

interface RuleRow {
  id: string;
  household_id: string;
  merchant_key: string;
  label: string;
  category: string;
  created_at: string;
}

/**
 * Gives the transactions of the household (or only those of the given accounts dated `since` or
 * later) the category of the rule for their merchant, and takes it away where no rule is left. A
 * category set by hand stays in force: the effective category prefers it over the rule's.
 */
export function applyRules(db: Db, householdId: string, scope?: { accountIds: readonly string[]; since: string }): void {
  const ruleOf = 'SELECT category FROM rules r WHERE r.household_id = transactions.household_id AND r.merchant_key = transactions.merchant_key';
  const set = `UPDATE transactions SET rule_category = (${ruleOf})`;
  const changed = `rule_category IS NOT (${ruleOf})`;
  if (scope === undefined) {
    db.prepare(`${set} WHERE household_id = ? AND ${changed}`).run(householdId);
    return;
  }
  // "hidden IN (0, 1)" lets the account's ledger index (account, hidden, date) serve the days.
  const update = db.prepare(`${set} WHERE account_id = ? AND hidden IN (0, 1) AND date >= ? AND household_id = ? AND ${changed}`);
  for (const accountId of scope.accountIds) update.run(accountId, scope.since, householdId);
}

/** Sets the rule category of one merchant's transactions (null: no rule any more). */
function routeMerchant(db: Db, householdId: string, merchantKey: string, category: string | null): void {
  db.prepare('UPDATE transactions SET rule_category = ? WHERE household_id = ? AND merchant_key = ?').run(
    category,
    householdId,
    merchantKey,
  );
}

function matchCounts(db: Db, householdId: string): Map<string, number> {
  const rows = db
    .prepare(
      `SELECT t.merchant_key AS key, COUNT(*) AS n
         FROM rules r JOIN transactions t ON t.household_id = r.household_id AND t.merchant_key = r.merchant_key
        WHERE r.household_id = ? AND t.hidden = 0 AND t.user_category IS NULL AND t.split_count = 0
        GROUP BY t.merchant_key`,
    )
    .all(householdId) as Array<{ key: string; n: number }>;
  return new Map(rows.map((row) => [row.key, row.n]));
}

function toRule(row: RuleRow, counts: Map<string, number>): Rule {
  return {
    id: row.id,
    merchantKey: row.merchant_key,
    label: row.label,
    category: row.category,
    matchCount: counts.get(row.merchant_key) ?? 0,
  };
}

/** The household's rules, by label. */
export function listRules(db: Db, householdId: string): Rule[] {
  const rows = db
    .prepare('SELECT * FROM rules WHERE household_id = ? ORDER BY label COLLATE NOCASE, label, id')
    .all(householdId) as RuleRow[];
  const counts = matchCounts(db, householdId);
  return rows.map((row) => toRule(row, counts));
}

function ruleById(db: Db, householdId: string, ruleId: string): Rule {
  const row = requireRule(db, householdId, ruleId);
  return toRule(row, matchCounts(db, householdId));
}

/** The rule `ruleId` of the household, or a 404. */
function requireRule(db: Db, householdId: string, ruleId: string): RuleRow {
  const row = db.prepare('SELECT * FROM rules WHERE id = ? AND household_id = ?').get(ruleId, householdId) as RuleRow | undefined;
  if (!row) throw new HttpError(404, 'Rule not found.');
  return row;
}

/**
 * Routes a merchant to a category and categorises its transactions at once. A merchant has at
 * most one rule (409 "<label> already has a rule.").
 */
export function createRule(
  db: Db,
  householdId: string,
  input: { merchantKey: string; label: string; category: string },
  now: number,
): Rule {
  const merchantKey = input.merchantKey.trim();
  if (merchantKey === '') throw new HttpError(400, 'Choose a merchant.');
  const label = input.label.trim() || merchantKey;
  const category = chosenCategory(db, householdId, input.category);
  const id = randomUUID();
  db.transaction(() => {
    const taken = db.prepare('SELECT 1 FROM rules WHERE household_id = ? AND merchant_key = ?').get(householdId, merchantKey);
    if (taken) throw new HttpError(409, `${label} already has a rule.`);
    rememberCategory(db, householdId, category, now);
    db.prepare('INSERT INTO rules (id, household_id, merchant_key, label, category, created_at) VALUES (?, ?, ?, ?, ?, ?)').run(
      id,
      householdId,
      merchantKey,
      label,
      category,
      new Date(now).toISOString(),
    );
    routeMerchant(db, householdId, merchantKey, category);
  })();
  return ruleById(db, householdId, id);
}

/** Points a rule at another category; its merchant's transactions follow. */
export function moveRule(db: Db, householdId: string, ruleId: string, rawCategory: string, now: number): Rule {
  const category = chosenCategory(db, householdId, rawCategory);
  db.transaction(() => {
    const rule = requireRule(db, householdId, ruleId);
    rememberCategory(db, householdId, category, now);
    db.prepare('UPDATE rules SET category = ? WHERE id = ?').run(category, rule.id);
    routeMerchant(db, householdId, rule.merchant_key, category);
  })();
  return ruleById(db, householdId, ruleId);
}

/** Deletes a rule; the transactions it categorised go back to the bank's category. */
export function deleteRule(db: Db, householdId: string, ruleId: string): void {
  db.transaction(() => {
    const rule = requireRule(db, householdId, ruleId);
    db.prepare('DELETE FROM rules WHERE id = ?').run(rule.id);
    routeMerchant(db, householdId, rule.merchant_key, null);
  })();
}

/**
 * The merchants of the household's visible transactions that have no rule, most transactions
 * first. A merchant is labelled by its merchant name (the last in order when spellings differ).
 */
export function listMerchants(db: Db, householdId: string): Merchant[] {
  return db
    .prepare(
      `SELECT merchant_key AS merchantKey, MAX(merchant_name) AS label, COUNT(*) AS transactionCount
         FROM transactions t
        WHERE household_id = ? AND merchant_key IS NOT NULL AND hidden = 0
          AND NOT EXISTS (SELECT 1 FROM rules r WHERE r.household_id = t.household_id AND r.merchant_key = t.merchant_key)
        GROUP BY merchant_key
        ORDER BY transactionCount DESC, label COLLATE NOCASE, merchant_key`,
    )
    .all(householdId) as Merchant[];
}
