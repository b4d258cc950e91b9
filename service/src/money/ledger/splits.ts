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

/**
 * Parts of `cents` in proportion to `parts` (all of one sign, none zero), each of the sign of
 * `cents`: each part's share rounded down, the cents left over to the parts that lost the most by
 * it (the first of equals first), and a part that came to nothing given a cent of the largest.
 * Null when the amount changed direction or has fewer cents than there are parts: such a split
 * cannot be kept.
 */
export function refitParts(parts: readonly number[], cents: number): number[] | null {
  const total = parts.reduce((sum, part) => sum + part, 0);
  if (Math.abs(cents) < parts.length || Math.sign(cents) !== Math.sign(total)) return null;
  const whole = BigInt(Math.abs(cents));
  const was = BigInt(Math.abs(total));
  const shares = parts.map((part, index) => {
    const scaled = BigInt(Math.abs(part)) * whole;
    return { index, cents: scaled / was, lost: scaled % was };
  });
  let left = whole - shares.reduce((sum, share) => sum + share.cents, 0n);
  for (const share of [...shares].sort((a, b) => (a.lost === b.lost ? a.index - b.index : a.lost > b.lost ? -1 : 1))) {
    if (left === 0n) break;
    share.cents += 1n;
    left -= 1n;
  }
  for (const share of shares) {
    if (share.cents > 0n) continue;
    // Every other part has a cent at least, so the largest has two.
    shares.reduce((largest, other) => (other.cents > largest.cents ? other : largest)).cents -= 1n;
    share.cents = 1n;
  }
  return shares.map((share) => Math.sign(cents) * Number(share.cents));
}

/**
 * After the bank changed the amounts of transactions of `accountIds`: each split whose parts no
 * longer add up to its transaction is fitted to the new amount in proportion, keeping its parts'
 * categories; one that cannot be (the amount changed direction, or has fewer cents than parts)
 * is removed, and the transaction counts under its own category again.
 */
export function refitSplits(db: Db, householdId: string, accountIds: readonly string[]): void {
  const unbalanced = db
    .prepare(
      `SELECT t.id, t.amount_cents AS amountCents
         FROM transaction_splits s JOIN transactions t ON t.id = s.transaction_id
        WHERE s.household_id = ? AND t.account_id IN (SELECT value FROM json_each(?))
        GROUP BY t.id HAVING SUM(s.amount_cents) <> t.amount_cents`,
    )
    .all(householdId, JSON.stringify(accountIds)) as Array<{ id: string; amountCents: number }>;
  const partsOf = db.prepare('SELECT position, amount_cents AS amountCents FROM transaction_splits WHERE transaction_id = ? ORDER BY position');
  const update = db.prepare('UPDATE transaction_splits SET amount_cents = ? WHERE transaction_id = ? AND position = ?');
  const remove = db.prepare('DELETE FROM transaction_splits WHERE transaction_id = ?');
  for (const { id, amountCents } of unbalanced) {
    const parts = partsOf.all(id) as Array<{ position: number; amountCents: number }>;
    const refitted = refitParts(
      parts.map((part) => part.amountCents),
      amountCents,
    );
    if (refitted === null) remove.run(id);
    else parts.forEach((part, index) => update.run(refitted[index], id, part.position));
  }
}
