import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';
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
 * Two halves the household unpaired, or an outflow it left unpaired in the review, are never
 * matched again (transfer_dismissals).
 *
 * The candidates have an index of their own (transactions_transfer_candidates, by household,
 * amount and day): an outflow's possible inflows are one range of it, so pairing and the review
 * read the candidates and their matches, never the whole ledger.
 */

/** Most days between the two halves of a transfer. */
export const PAIR_WINDOW_DAYS = 3;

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

/**
 * The row `alias` is a transfer candidate. Stated exactly as the condition of the candidates'
 * index: the queries name that index, and SQLite refuses them if the two ever differ.
 */
const candidateSql = (alias: string) =>
  `${alias}.hidden = 0 AND ${alias}.pair_id IS NULL AND ${alias}.split_count = 0 AND ${alias}.amount_cents <> 0
   AND (${alias}.category IN (${codes(TRANSFER_CATEGORIES)})
        OR (${alias}.category = '${LOAN_PAYMENTS}' AND ${alias}.plaid_category_detailed IN (${codes(TRANSFER_LOAN_PAYMENTS)})))`;

/** The household said the outflow `o` and the inflow `i` are not one transfer. */
const dismissedSql = 'EXISTS (SELECT 1 FROM transfer_dismissals d WHERE d.outflow_id = o.id AND d.inflow_id = i.id)';

/** The candidate `i` is a possible other half of the outflow `o`. */
const matchSql = `i.household_id = o.household_id AND i.amount_cents = -o.amount_cents
   AND i.date BETWEEN date(o.date, '-${PAIR_WINDOW_DAYS} days') AND date(o.date, '+${PAIR_WINDOW_DAYS} days')
   AND i.account_id <> o.account_id AND ${candidateSql('i')} AND NOT ${dismissedSql}`;

interface Match {
  outId: string;
  inId: string;
  /** Possible inflows of the outflow. */
  outDegree: number;
  /** Possible outflows of the inflow. */
  inDegree: number;
}

/**
 * The possible (outflow, inflow) halves of the household's transfers whose outflow is dated
 * `since` or later (every one when null), each with how many matches either half has in all.
 */
function matches(db: Db, householdId: string, since: string | null): Match[] {
  return db
    .prepare(
      `SELECT o.id AS outId, i.id AS inId,
              (SELECT COUNT(*) FROM transactions i INDEXED BY transactions_transfer_candidates WHERE ${matchSql}) AS outDegree,
              (SELECT COUNT(*) FROM transactions o INDEXED BY transactions_transfer_candidates
                WHERE o.household_id = i.household_id AND o.amount_cents = -i.amount_cents
                  AND o.date BETWEEN date(i.date, '-${PAIR_WINDOW_DAYS} days') AND date(i.date, '+${PAIR_WINDOW_DAYS} days')
                  AND o.account_id <> i.account_id AND ${candidateSql('o')} AND NOT ${dismissedSql}) AS inDegree
         FROM transactions o INDEXED BY transactions_transfer_candidates
         JOIN transactions i INDEXED BY transactions_transfer_candidates ON ${matchSql}
        WHERE o.household_id = ? AND o.amount_cents < 0 AND o.date >= ? AND ${candidateSql('o')}
        ORDER BY o.date, o.id, i.date, i.id`,
    )
    .all(householdId, since ?? '') as Match[];
}

const unambiguous = (match: Match) => match.outDegree === 1 && match.inDegree === 1;

/**
 * Pairs the household's unambiguous transfers with a half dated `since` or later (every one
 * when `since` is absent). Answers the number of pairs made.
 */
export function pairTransfers(db: Db, householdId: string, since?: string): number {
  // An inflow dated `since` or later has its outflow at most PAIR_WINDOW_DAYS earlier.
  const found = matches(db, householdId, since === undefined ? null : addDays(since, -PAIR_WINDOW_DAYS)).filter(unambiguous);
  const pair = db.prepare('UPDATE transactions SET pair_id = ? WHERE id IN (?, ?)');
  for (const match of found) pair.run(randomUUID(), match.outId, match.inId);
  return found.length;
}

/**
 * The transfers left for the household to decide: each unpaired outflow with more than one
 * possible inflow, or whose one possible inflow could also be another outflow's; newest first.
 */
export function transferReview(db: Db, householdId: string): ReviewGroup[] {
  const open = matches(db, householdId, null).filter((match) => !unambiguous(match));
  if (open.length === 0) return [];
  // An outflow in review has every one of its matches here (unambiguous ones have only one).
  const ids = [...new Set(open.flatMap((match) => [match.outId, match.inId]))];
  const rows = db
    .prepare(
      `SELECT t.id, COALESCE(t.merchant_name, t.name) AS name, a.name AS accountName, t.date, t.amount_cents AS amountCents
         FROM transactions t JOIN accounts a ON a.id = t.account_id
        WHERE t.id IN (SELECT value FROM json_each(?))`,
    )
    .all(JSON.stringify(ids)) as ReviewTransaction[];
  const byId = new Map(rows.map((row) => [row.id, row]));
  const groups = new Map<string, ReviewGroup>();
  for (const match of open) {
    let group = groups.get(match.outId);
    if (!group) {
      group = { outflow: byId.get(match.outId)!, inflows: [] };
      groups.set(match.outId, group);
    }
    group.inflows.push(byId.get(match.inId)!);
  }
  return [...groups.values()].reverse();
}
