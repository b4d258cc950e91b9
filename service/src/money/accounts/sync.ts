import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { addDays, localDay } from '../../platform/days.js';
import type { ItemRow } from './linked-institutions.js';
import { applyRules } from '../categories/merchant-rules.js';
import { pairTransfers } from '../ledger/transfers.js';
import { refitSplits } from '../ledger/splits.js';
import {
  PENDING_DAYS,
  generatePurchases,
  generateTransactions,
  type AccountProfile,
  type GeneratedTransaction,
} from '../../demo/transaction-generator.js';

export interface AccountRow {
  id: string;
  household_id: string;
  item_id: string | null;
  plaid_account_id: string | null;
  name: string;
  mask: string | null;
  type: string;
  subtype: string | null;
  current_cents: number | null;
  available_cents: number | null;
  interest_rate_bps: number | null;
  manual_kind: string | null;
  balance_mode: string | null;
  debt_kind: string | null;
  details: string | null;
  generator_seed: string | null;
  created_at: string;
}

/** Days a full resync generates again, today included. */
export const RESYNC_DAYS = 30;

function profileOf(account: AccountRow): AccountProfile {
  return {
    type: account.type,
    subtype: account.subtype,
    currentCents: account.current_cents,
    interestRateBps: account.interest_rate_bps,
  };
}

/** The generator seed of a linked account. */
function seedOf(account: AccountRow): string {
  return account.generator_seed ?? account.id;
}

/** The category the household's rule for a merchant gives (SQL; parameters: household id, merchant key). */
const RULE_CATEGORY_SQL = '(SELECT category FROM rules WHERE household_id = ? AND merchant_key = ?)';

/**
 * The fields the bank owns, in the column order both the insert and the resync's refresh use:
 * date, authorized_date, amount_cents, name, merchant_name, merchant_key, website,
 * payment_channel, original_description, plaid_category, plaid_category_detailed.
 */
function bankFields(t: GeneratedTransaction) {
  return [t.date, t.authorizedDate, t.amountCents, t.name, t.merchantName, t.merchantKey, t.website, t.paymentChannel, t.name, t.category, t.categoryDetailed] as const;
}

/**
 * Stores generated transactions; those already stored (same provider id) are left alone. New
 * transactions take the category of the household's rule for their merchant, if there is one.
 */
function insertGenerated(db: Db, account: AccountRow, generated: readonly GeneratedTransaction[], createdAt: string): number {
  const insert = db.prepare(
    `INSERT INTO transactions (id, household_id, account_id, origin, plaid_transaction_id, date, authorized_date,
                               amount_cents, name, merchant_name, merchant_key, website, payment_channel,
                               original_description, plaid_category, plaid_category_detailed, rule_category,
                               pending, created_at)
     VALUES (?, ?, ?, 'PLAID', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ${RULE_CATEGORY_SQL}, ?, ?)
     ON CONFLICT (plaid_transaction_id) DO NOTHING`,
  );
  let added = 0;
  for (const t of generated) {
    added += insert.run(
      randomUUID(),
      account.household_id,
      account.id,
      t.externalId,
      ...bankFields(t),
      account.household_id,
      t.merchantKey,
      t.pending ? 1 : 0,
      createdAt,
    ).changes;
  }
  return added;
}

/** Generates and stores an account's transactions for the days `from` to `to`. */
export function generateHistory(
  db: Db,
  account: AccountRow,
  range: { from: string; to: string; today: string; createdAt: string },
): number {
  const generated = generateTransactions(profileOf(account), { seed: seedOf(account), ...range });
  return insertGenerated(db, account, generated, range.createdAt);
}

/**
 * A sync: purchases older than the pending window post, the days since the last sync get their
 * activity, and accounts people spend from get a few new purchases today. The new transactions
 * take their merchant's rule as they are stored, and only transfers near their days are paired:
 * a sync touches what it adds, not the rest of the ledger. Balances are what the institution
 * reported and stay as they are.
 */
export function syncItem(db: Db, item: ItemRow, accounts: readonly AccountRow[], now: number): void {
  const today = localDay(now);
  const at = new Date(now).toISOString();
  const lastDay = item.last_synced_at ? localDay(Date.parse(item.last_synced_at)) : addDays(today, -1);
  db.transaction(() => {
    // Pending transactions have an index of their own: the account's others are not read.
    const settle = db.prepare('UPDATE transactions INDEXED BY transactions_pending SET pending = 0 WHERE account_id = ? AND pending = 1 AND date <= ?');
    for (const account of accounts) {
      settle.run(account.id, addDays(today, -PENDING_DAYS));
      if (lastDay < today) generateHistory(db, account, { from: addDays(lastDay, 1), to: today, today, createdAt: at });
      const seed = seedOf(account);
      insertGenerated(db, account, generatePurchases(profileOf(account), { seed, day: today, today, salt: String(now) }), at);
    }
    pairTransfers(db, item.household_id, lastDay < today ? addDays(lastDay, 1) : today);
    db.prepare('UPDATE plaid_items SET last_synced_at = ? WHERE id = ?').run(at, item.id);
  })();
}

/**
 * What the bank reports for an account from `from` to today: each day's activity, and the
 * purchases each earlier sync with something stored in the window found on the day it ran. A
 * sync's purchases follow from the time of the sync alone, which the rows it stored carry as their
 * `created_at` (not from their date: a purchase may post on a later day than the sync found it).
 */
function reportedSince(db: Db, account: AccountRow, from: string, today: string): { daily: GeneratedTransaction[]; purchases: GeneratedTransaction[] } {
  const profile = profileOf(account);
  const seed = seedOf(account);
  const daily = generateTransactions(profile, { seed, from, to: today, today });
  const purchases: GeneratedTransaction[] = [];
  const syncs = db
    .prepare(`SELECT DISTINCT created_at FROM transactions WHERE account_id = ? AND origin = 'PLAID' AND date >= ?`)
    .pluck()
    .all(account.id, from) as string[];
  for (const createdAt of syncs) {
    const at = Date.parse(createdAt);
    if (Number.isNaN(at)) continue;
    purchases.push(...generatePurchases(profile, { seed, day: localDay(at), today, salt: String(at) }));
  }
  return { daily, purchases };
}

/**
 * A full resync: the bank sends the last RESYNC_DAYS days of each of the item's accounts again.
 * What it sends refreshes the bank's fields of the stored transactions (same provider id, same
 * account), and what is missing is added; each keeps its id and what the household set on it
 * (category, hidden, note, splits, pair); a split whose amount changed is fitted to the new amount.
 * Only a stored transaction of the window that the bank no longer reports is removed. The merchant rules are applied again and new transfers paired.
 */
export function resyncItem(db: Db, item: ItemRow, accounts: readonly AccountRow[], now: number): void {
  const today = localDay(now);
  const from = addDays(today, -(RESYNC_DAYS - 1));
  const at = new Date(now).toISOString();
  db.transaction(() => {
    const existing = db.prepare(
      `SELECT id, plaid_transaction_id FROM transactions WHERE account_id = ? AND origin = 'PLAID' AND date >= ?`,
    );
    const remove = db.prepare('DELETE FROM transactions WHERE id = ?');
    const refresh = db.prepare(
      `UPDATE transactions SET date = ?, authorized_date = ?, amount_cents = ?, name = ?, merchant_name = ?,
              merchant_key = ?, website = ?, payment_channel = ?, original_description = ?, plaid_category = ?,
              plaid_category_detailed = ?, pending = ?
        WHERE plaid_transaction_id = ? AND account_id = ?`,
    );
    for (const account of accounts) {
      const { daily, purchases } = reportedSince(db, account, from, today);
      const reported = [...daily, ...purchases];
      const ids = new Set(reported.map((t) => t.externalId));
      for (const row of existing.all(account.id, from) as Array<{ id: string; plaid_transaction_id: string | null }>) {
        if (!row.plaid_transaction_id || !ids.has(row.plaid_transaction_id)) remove.run(row.id);
      }
      for (const t of reported) {
        refresh.run(...bankFields(t), t.pending ? 1 : 0, t.externalId, account.id);
      }
      // The days' activity that is missing comes back; a sync's purchases are only ever refreshed.
      insertGenerated(db, account, daily, at);
    }
    const accountIds = accounts.map((account) => account.id);
    // A refresh may change an amount: the splits of the transactions it changed follow.
    refitSplits(db, item.household_id, accountIds);
    // A refresh may change a merchant: its rule follows. Only the window was refreshed.
    applyRules(db, item.household_id, { accountIds, since: from });
    pairTransfers(db, item.household_id, from);
    db.prepare('UPDATE plaid_items SET last_synced_at = ? WHERE id = ?').run(at, item.id);
  })();
}
