import { randomUUID } from 'node:crypto';
import type { Db } from './db.js';
import { addDays, daysBetween } from './days.js';
import { LOAN_PAYMENTS, TRANSFER_CATEGORIES, TRANSFER_LOAN_PAYMENTS } from './money-rules.js';

/**
 * Transfer pairing: money that left one of the household's accounts and arrived in another.
 *
 * A candidate is a visible, unsplit, unpaired transaction whose category pair is a transfer
 * category (TRANSFER_IN, TRANSFER_OUT, or a credit-card or other loan payment). An outflow (amount
 * below zero) and an inflow (above zero) may be halves of one transfer when their amounts are
 * equal and opposite, they are on different accounts of the household, and their dates are at
 * most PAIR_WINDOW_DAYS apart. When an outflow has exactly one possible inflow and that inflow
 * exactly one possible outflow, the two are paired (they share a pair id). Every other outflow
 * with possible inflows is ambiguous: it waits in the transfer review for the household to decide.
 */

/** Most days between the two halves of a transfer. */
export const PAIR_WINDOW_DAYS = 3;

interface Candidate {
  id: string;
  accountId: string;
  accountName: string;
  name: string;
  date: string;
  amountCents: number;
}

/** A transfer the household has to decide on: an outflow and the inflows that could be its other half. */
export interface ReviewGroup {
  outflow: ReviewTransaction;
  inflows: ReviewTransaction[];
}

export interface ReviewTransaction {
  id: string;
  name: string;
  accountName: string;
  date: string;
  amountCents: number;
}

const codes = (list: readonly string[]) => list.map((code) => `'${code}'`).join(', ');

/** The household's transfer candidates dated `since` or later (all when null). */
function candidates(db: Db, householdId: string, since: string | null): Candidate[] {
  return db
    .prepare(
      `SELECT t.id, t.account_id AS accountId, a.name AS accountName, COALESCE(t.merchant_name, t.name) AS name, t.date,
              t.amount_cents AS amountCents
         FROM transactions t JOIN accounts a ON a.id = t.account_id
        WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ?
          AND (t.category IN (${codes(TRANSFER_CATEGORIES)})
               OR (t.category = '${LOAN_PAYMENTS}' AND t.plaid_category_detailed IN (${codes(TRANSFER_LOAN_PAYMENTS)})))
          AND t.pair_id IS NULL AND t.split_count = 0 AND t.amount_cents <> 0
        ORDER BY t.date, t.id`,
    )
    .all(householdId, since ?? '') as Candidate[];
}

/** Each outflow's possible inflows and each inflow's possible outflows. */
function matches(list: readonly Candidate[]): { inflowsOf: Map<Candidate, Candidate[]>; outflowsOf: Map<Candidate, Candidate[]> } {
  const inflowsByAmount = new Map<number, Candidate[]>();
  for (const t of list) {
    if (t.amountCents > 0) inflowsByAmount.set(t.amountCents, [...(inflowsByAmount.get(t.amountCents) ?? []), t]);
  }
  const inflowsOf = new Map<Candidate, Candidate[]>();
  const outflowsOf = new Map<Candidate, Candidate[]>();
  for (const out of list) {
    if (out.amountCents > 0) continue;
    const found = (inflowsByAmount.get(-out.amountCents) ?? []).filter(
      (inflow) => inflow.accountId !== out.accountId && Math.abs(daysBetween(out.date, inflow.date)) <= PAIR_WINDOW_DAYS,
    );
    if (found.length === 0) continue;
    inflowsOf.set(out, found);
    for (const inflow of found) outflowsOf.set(inflow, [...(outflowsOf.get(inflow) ?? []), out]);
  }
  return { inflowsOf, outflowsOf };
}

/**
 * Pairs the household's unambiguous transfers among its transactions dated `since` or later
 * (and their other halves up to PAIR_WINDOW_DAYS earlier); all of them when `since` is absent.
 * Answers the number of pairs made.
 */
export function pairTransfers(db: Db, householdId: string, since?: string): number {
  const list = candidates(db, householdId, since === undefined ? null : addDays(since, -PAIR_WINDOW_DAYS));
  const { inflowsOf, outflowsOf } = matches(list);
  const pair = db.prepare('UPDATE transactions SET pair_id = ? WHERE id IN (?, ?)');
  let made = 0;
  for (const [out, inflows] of inflowsOf) {
    if (inflows.length !== 1 || outflowsOf.get(inflows[0]!)!.length !== 1) continue;
    pair.run(randomUUID(), out.id, inflows[0]!.id);
    made++;
  }
  return made;
}

const reviewed = (t: Candidate): ReviewTransaction => ({
  id: t.id,
  name: t.name,
  accountName: t.accountName,
  date: t.date,
  amountCents: t.amountCents,
});

/**
 * The transfers left for the household to decide: each unpaired outflow with more than one
 * possible inflow, or whose one possible inflow could also be another outflow's; newest first.
 */
export function transferReview(db: Db, householdId: string): ReviewGroup[] {
  const { inflowsOf, outflowsOf } = matches(candidates(db, householdId, null));
  const groups: ReviewGroup[] = [];
  for (const [out, inflows] of inflowsOf) {
    if (inflows.length === 1 && outflowsOf.get(inflows[0]!)!.length === 1) continue;
    groups.push({ outflow: reviewed(out), inflows: inflows.map(reviewed) });
  }
  return groups.reverse();
}
