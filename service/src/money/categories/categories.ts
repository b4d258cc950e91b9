import type { Db } from '../../platform/db.js';
import { freeText } from '../../platform/text.js';
import { HttpError } from '../../platform/errors.js';
import { isPlaidCode } from '../ledger/money-rules.js';
import type { CategorySummary } from './schemas.js';

/** Longest category name a household may give. */
export const CATEGORY_NAME_MAX = 40;

/**
 * A new household category name: trimmed, 1 to 40 characters, not in capitals only (such a name
 * would read as one of Plaid's codes, and could then be neither created nor deleted), without
 * control or format characters and without halves of a surrogate pair. Throws a 400 otherwise;
 * every way of naming a category (the category itself, a transaction's, a rule's) answers alike.
 */
export function categoryName(raw: string): string {
  const name = freeText(raw, { label: 'Category names', max: CATEGORY_NAME_MAX, required: 'Enter a category name.' });
  if (isPlaidCode(name)) throw new HttpError(400, "Names in capitals only are kept for Plaid's categories.");
  return name;
}

/**
 * The category a transaction or a rule is pointed at: one the household already has (Plaid's
 * codes in use included), or a new name that `categoryName` accepts.
 */
export function chosenCategory(db: Db, householdId: string, raw: string): string {
  const name = raw.trim();
  if (name !== '' && listCategories(db, householdId).includes(name)) return name;
  return categoryName(name);
}

/** Most categories of its own a household may have. */
export const HOUSEHOLD_CATEGORIES_MAX = 500;

/**
 * Records a household's own category name when a transaction, part or rule starts using it.
 * A new name past the household's limit is refused (409); callers run this inside the
 * transaction of their change, which the refusal then undoes whole.
 */
export function rememberCategory(db: Db, householdId: string, name: string, now: number): void {
  if (isPlaidCode(name)) return;
  const added = db
    .prepare('INSERT OR IGNORE INTO categories (household_id, name, created_at) VALUES (?, ?, ?)')
    .run(householdId, name, new Date(now).toISOString()).changes;
  if (added === 0) return;
  const count = db.prepare('SELECT COUNT(*) FROM categories WHERE household_id = ?').pluck().get(householdId) as number;
  if (count > HOUSEHOLD_CATEGORIES_MAX) {
    throw new HttpError(
      409,
      `A household can have at most ${HOUSEHOLD_CATEGORIES_MAX} categories of its own. Delete some you no longer use to add ${name}.`,
      'CATEGORY_LIMIT',
    );
  }
}

/**
 * Every category name of the household, sorted: the codes and names its visible transactions
 * (read from their month totals), split parts and rules use, and its own categories (used or not).
 */
export function listCategories(db: Db, householdId: string): string[] {
  return db
    .prepare(
      `SELECT category FROM ledger_month_totals WHERE household_id = ? AND count > 0 AND category <> ''
       UNION SELECT category FROM transaction_splits WHERE household_id = ? AND category IS NOT NULL
       UNION SELECT category FROM rules WHERE household_id = ?
       UNION SELECT name FROM categories WHERE household_id = ?
       ORDER BY 1`,
    )
    .pluck()
    .all(householdId, householdId, householdId, householdId) as string[];
}

/** Every category of the household with its transaction and rule counts, in list order. */
export function categorySummaries(db: Db, householdId: string): CategorySummary[] {
  const counts = new Map<string, number>();
  const add = (rows: Array<{ category: string; n: number }>) => {
    for (const row of rows) counts.set(row.category, (counts.get(row.category) ?? 0) + row.n);
  };
  add(
    db
      .prepare(
        `SELECT category, SUM(count) AS n FROM ledger_month_totals
          WHERE household_id = ? AND split = 0 AND category <> '' GROUP BY category`,
      )
      .all(householdId) as Array<{ category: string; n: number }>,
  );
  add(
    db
      .prepare(
        `SELECT s.category, COUNT(DISTINCT s.transaction_id) AS n
           FROM transaction_splits s JOIN transactions t ON t.id = s.transaction_id
          WHERE s.household_id = ? AND s.category IS NOT NULL AND t.hidden = 0
          GROUP BY s.category`,
      )
      .all(householdId) as Array<{ category: string; n: number }>,
  );
  const rules = new Map(
    (
      db.prepare('SELECT category, COUNT(*) AS n FROM rules WHERE household_id = ? GROUP BY category').all(householdId) as Array<{
        category: string;
        n: number;
      }>
    ).map((row) => [row.category, row.n]),
  );
  return listCategories(db, householdId).map((name) => ({
    name,
    custom: !isPlaidCode(name),
    transactionCount: counts.get(name) ?? 0,
    ruleCount: rules.get(name) ?? 0,
  }));
}

/** Adds a household category (409 when the name is already a category of the household). */
export function createCategory(db: Db, householdId: string, raw: string, now: number): { name: string } {
  const name = raw.trim();
  db.transaction(() => {
    if (name !== '' && listCategories(db, householdId).includes(name)) {
      throw new HttpError(409, `There is already a category named ${name}.`);
    }
    rememberCategory(db, householdId, categoryName(name), now);
  })();
  return { name };
}

/**
 * Deletes a household category: transactions set to it by hand go back to their bank's (or their
 * rule's) category, the rules into it are deleted (their merchants' transactions lose the rule's
 * category) and split parts in it become uncategorised. Plaid's codes cannot be deleted (400); a
 * name in capitals that no bank sent (set by hand before such names were refused) can.
 */
export function deleteCategory(db: Db, householdId: string, raw: string): void {
  const name = raw.trim();
  // Such a name cannot have been stored: SQLite keeps text as UTF-8.
  if (/\p{Cs}/u.test(name)) throw new HttpError(400, 'Category names must be valid text.');
  db.transaction(() => {
    if (!listCategories(db, householdId).includes(name)) throw new HttpError(404, 'Category not found.');
    const fromBank = db.prepare('SELECT 1 FROM transactions WHERE household_id = ? AND plaid_category = ? LIMIT 1');
    if (isPlaidCode(name) && fromBank.get(householdId, name)) {
      throw new HttpError(400, "Plaid categories come with your transactions and can't be deleted.");
    }
    db.prepare('UPDATE transactions SET user_category = NULL WHERE household_id = ? AND user_category = ?').run(householdId, name);
    db.prepare(
      `UPDATE transactions SET rule_category = NULL
        WHERE household_id = ? AND merchant_key IN (SELECT merchant_key FROM rules WHERE household_id = ? AND category = ?)`,
    ).run(householdId, householdId, name);
    db.prepare('DELETE FROM rules WHERE household_id = ? AND category = ?').run(householdId, name);
    db.prepare('UPDATE transaction_splits SET category = NULL WHERE household_id = ? AND category = ?').run(householdId, name);
    db.prepare('DELETE FROM categories WHERE household_id = ? AND name = ?').run(householdId, name);
  })();
}
