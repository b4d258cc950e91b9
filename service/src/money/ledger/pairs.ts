import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { HttpError } from '../../platform/errors.js';
import { transferReview } from './transfers.js';

interface Half {
  id: string;
  accountId: string;
  amountCents: number;
  hidden: number;
  pairId: string | null;
  splitCount: number;
}

function halfOf(db: Db, householdId: string, id: string): Half {
  const row = db
    .prepare(
      `SELECT id, account_id AS accountId, amount_cents AS amountCents, hidden, pair_id AS pairId, split_count AS splitCount
         FROM transactions WHERE id = ? AND household_id = ?`,
    )
    .get(id, householdId) as Half | undefined;
  if (!row) throw new HttpError(404, 'Transaction not found.');
  return row;
}

/**
 * Marks the outflow and the inflow as the two halves of one transfer: money that left one of the
 * household's accounts and arrived, to the cent, in another. Answers the new pair's id.
 */
export function pairTransactions(db: Db, householdId: string, outflowId: string, inflowId: string): { pairId: string } {
  return db.transaction(() => {
    const outflow = halfOf(db, householdId, outflowId);
    const inflow = halfOf(db, householdId, inflowId);
    if (outflow.amountCents >= 0) throw new HttpError(400, 'The first transaction must be money out.');
    if (inflow.amountCents !== -outflow.amountCents) throw new HttpError(400, 'The two amounts must be equal and opposite.');
    if (outflow.accountId === inflow.accountId) throw new HttpError(400, 'A transfer moves money between two different accounts.');
    for (const half of [outflow, inflow]) {
      if (half.hidden === 1) throw new HttpError(409, 'Unhide the transaction before pairing it.');
      if (half.splitCount > 0) throw new HttpError(409, 'Remove the split before pairing this transaction.');
      if (half.pairId !== null) throw new HttpError(409, 'One of these transactions is already paired.');
    }
    const pairId = randomUUID();
    db.prepare('UPDATE transactions SET pair_id = ? WHERE id IN (?, ?)').run(pairId, outflowId, inflowId);
    // A choice made by hand outranks an earlier "not a transfer".
    db.prepare('DELETE FROM transfer_dismissals WHERE outflow_id = ? AND inflow_id = ?').run(outflowId, inflowId);
    return { pairId };
  })();
}

/** Records that the household says `outflowId` and `inflowId` are not one transfer. */
function dismiss(db: Db, householdId: string, outflowId: string, inflowId: string, now: number): void {
  db.prepare(
    `INSERT OR IGNORE INTO transfer_dismissals (outflow_id, inflow_id, household_id, created_at) VALUES (?, ?, ?, ?)`,
  ).run(outflowId, inflowId, householdId, new Date(now).toISOString());
}

/**
 * Splits the pair `pairId` back into two ordinary transactions, and keeps the automatic pairing
 * from matching the two again.
 */
export function unpair(db: Db, householdId: string, pairId: string, now: number): void {
  db.transaction(() => {
    const halves = db
      .prepare('SELECT id, amount_cents AS amountCents FROM transactions WHERE pair_id = ? AND household_id = ?')
      .all(pairId, householdId) as Array<{ id: string; amountCents: number }>;
    if (halves.length === 0) throw new HttpError(404, 'Transfer pair not found.');
    db.prepare('UPDATE transactions SET pair_id = NULL WHERE pair_id = ? AND household_id = ?').run(pairId, householdId);
    const outflow = halves.find((half) => half.amountCents < 0);
    const inflow = halves.find((half) => half.amountCents > 0);
    if (outflow && inflow) dismiss(db, householdId, outflow.id, inflow.id, now);
  })();
}

/**
 * Leaves the outflow `outflowId` of the transfer review unpaired: none of the inflows it could
 * match now is offered for it again. Answers how many matches were set aside.
 */
export function leaveUnpaired(db: Db, householdId: string, outflowId: string, now: number): number {
  return db.transaction(() => {
    const group = transferReview(db, householdId).find((candidate) => candidate.outflow.id === outflowId);
    if (!group) throw new HttpError(404, 'This transfer is not waiting for review.');
    for (const inflow of group.inflows) dismiss(db, householdId, outflowId, inflow.id, now);
    return group.inflows.length;
  })();
}
