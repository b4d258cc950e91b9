import type { Db } from '../../platform/db.js';
import { HttpError } from '../../platform/errors.js';
import { categoryName, listCategories, rememberCategory } from '../categories/categories.js';
import type { BulkAnswer } from './schemas.js';

/** Most transactions one bulk change may name. */
export const BULK_IDS_MAX = 10_000;

/**
 * Sets the household's own category on every transaction of `ids` that is not split, all or
 * nothing: an id that is not the household's refuses the whole change, and a failure part-way
 * leaves every transaction as it was.
 */
export function bulkCategorize(db: Db, householdId: string, ids: readonly string[], userCategory: string, now: number): BulkAnswer {
  const unique = [...new Set(ids)];
  if (unique.length === 0) throw new HttpError(400, 'Select at least one transaction.');
  if (unique.length > BULK_IDS_MAX) throw new HttpError(400, `Change at most ${BULK_IDS_MAX} transactions at a time.`);
  return db.transaction(() => {
    const raw = userCategory.trim();
    const category = listCategories(db, householdId).includes(raw) ? raw : categoryName(raw);
    const list = JSON.stringify(unique);
    const found = db
      .prepare(
        `SELECT COUNT(*) AS count, COALESCE(SUM(split_count > 0), 0) AS split FROM transactions
          WHERE id IN (SELECT value FROM json_each(?)) AND +household_id = ?`,
      )
      .get(list, householdId) as { count: number; split: number };
    if (found.count !== unique.length) throw new HttpError(404, 'Some of these transactions were not found.');
    rememberCategory(db, householdId, category, now);
    const updated = db
      .prepare(
        `UPDATE transactions SET user_category = ?
          WHERE id IN (SELECT value FROM json_each(?)) AND +household_id = ? AND split_count = 0`,
      )
      .run(category, list, householdId).changes;
    return { updated, skipped: found.split };
  })();
}
