import type { Db } from '../../platform/db.js';
import { HttpError } from '../../platform/errors.js';
import { categoryName, listCategories, rememberCategory } from '../categories/categories.js';
import { getTransaction, type SplitPart, type TransactionDetail } from './transactions.js';

/** Most parts one transaction can be split into. */
export const SPLIT_PARTS_MAX = 50;

interface SplitTarget {
  amountCents: number;
  pending: number;
  pairId: string | null;
}

function requireSplittable(db: Db, householdId: string, id: string): SplitTarget {
  const row = db
    .prepare('SELECT amount_cents AS amountCents, pending, pair_id AS pairId FROM transactions WHERE id = ? AND household_id = ?')
    .get(id, householdId) as SplitTarget | undefined;
  if (!row) throw new HttpError(404, 'Transaction not found.');
  return row;
}

/**
 * The first reason `parts` cannot split a transaction of `amountCents`, or null: at least two
 * parts, none of zero, each with the transaction's sign, adding up to its amount.
 */
export function splitProblem(amountCents: number, parts: readonly SplitPart[]): string | null {
  if (parts.length < 2) return 'A split needs at least 2 parts';
  if (parts.length > SPLIT_PARTS_MAX) return `A split can have at most ${SPLIT_PARTS_MAX} parts`;
  if (parts.some((part) => !Number.isSafeInteger(part.amountCents) || part.amountCents === 0)) return 'Every part needs an amount';
  if (parts.some((part) => Math.sign(part.amountCents) !== Math.sign(amountCents))) {
    return 'Every part must match the transaction direction';
  }
  if (parts.reduce((sum, part) => sum + part.amountCents, 0) !== amountCents) return 'Parts must add up to the transaction amount';
  return null;
}

/** Splits the transaction `id` into `parts` (replacing any earlier split); answers the updated transaction. */
export function saveSplit(db: Db, householdId: string, id: string, parts: readonly SplitPart[], now: number): TransactionDetail {
  db.transaction(() => {
    const target = requireSplittable(db, householdId, id);
    if (target.pending === 1) throw new HttpError(409, "Pending transactions can't be split until they post.");
    if (target.pairId !== null) throw new HttpError(409, 'Unpair this transfer before splitting it.');
    const problem = splitProblem(target.amountCents, parts);
    if (problem !== null) throw new HttpError(400, `${problem}.`);
    const known = listCategories(db, householdId);
    const insert = db.prepare(
      'INSERT INTO transaction_splits (transaction_id, position, household_id, category, amount_cents) VALUES (?, ?, ?, ?, ?)',
    );
    db.prepare('DELETE FROM transaction_splits WHERE transaction_id = ?').run(id);
    parts.forEach((part, position) => {
      const raw = part.category?.trim() ?? '';
      const category = raw === '' ? null : known.includes(raw) ? raw : categoryName(raw);
      if (category !== null) rememberCategory(db, householdId, category, now);
      insert.run(id, position, householdId, category, part.amountCents);
    });
  })();
  return getTransaction(db, householdId, id);
}

/** Puts a split transaction back to a single category; answers the updated transaction. */
export function removeSplit(db: Db, householdId: string, id: string): TransactionDetail {
  db.transaction(() => {
    requireSplittable(db, householdId, id);
    db.prepare('DELETE FROM transaction_splits WHERE transaction_id = ?').run(id);
  })();
  return getTransaction(db, householdId, id);
}
