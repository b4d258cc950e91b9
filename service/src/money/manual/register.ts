import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { isCalendarDay } from '../../platform/days.js';
import { freeText } from '../../platform/text.js';
import { HttpError } from '../../platform/errors.js';
import { refreshManualBalance } from './values.js';

/** A transaction recorded by hand on a LEDGER manual account; negative is money out. */
export interface ManualTransaction {
  date: string;
  name: string;
  amountCents: number;
}

export const TRANSACTION_NAME_MAX = 120;

function checked(entry: ManualTransaction): ManualTransaction {
  const name = freeText(entry.name, { label: 'Transaction names', max: TRANSACTION_NAME_MAX, required: 'Give the transaction a name.' });
  if (!isCalendarDay(entry.date)) throw new HttpError(400, 'date must be a calendar day (YYYY-MM-DD).');
  if (entry.amountCents === 0) throw new HttpError(400, 'Enter an amount above zero.');
  return { ...entry, name };
}

/** A LEDGER manual account of the household, or a 404 (400 when it tracks a value). */
export function requireRegister(db: Db, householdId: string, accountId: string): void {
  const account = db
    .prepare('SELECT balance_mode FROM accounts WHERE id = ? AND household_id = ? AND manual_kind IS NOT NULL')
    .get(accountId, householdId) as { balance_mode: string } | undefined;
  if (!account) throw new HttpError(404, 'Account not found.');
  if (account.balance_mode !== 'LEDGER') throw new HttpError(400, 'This account tracks a value, not transactions.');
}

/** A hand-recorded transaction of the household, or a 404. */
function requireManualTransaction(db: Db, householdId: string, id: string): { accountId: string; amountCents: number } {
  const row = db
    .prepare(
      `SELECT account_id AS accountId, amount_cents AS amountCents FROM transactions
        WHERE id = ? AND household_id = ? AND origin = 'MANUAL'`,
    )
    .get(id, householdId) as { accountId: string; amountCents: number } | undefined;
  if (!row) throw new HttpError(404, 'Transaction not found.');
  return row;
}

export function addManualTransaction(
  db: Db,
  householdId: string,
  accountId: string,
  entry: ManualTransaction,
  now: number,
): string {
  const { date, name, amountCents } = checked(entry);
  const id = randomUUID();
  db.transaction(() => {
    requireRegister(db, householdId, accountId);
    db.prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, created_at)
       VALUES (?, ?, ?, 'MANUAL', ?, ?, ?, ?)`,
    ).run(id, householdId, accountId, date, amountCents, name, new Date(now).toISOString());
    refreshManualBalance(db, accountId);
  })();
  return id;
}

/** Changes a hand-recorded transaction; a new amount drops its category splits, which no longer add up. */
export function editManualTransaction(db: Db, householdId: string, id: string, entry: ManualTransaction): void {
  const { date, name, amountCents } = checked(entry);
  db.transaction(() => {
    const before = requireManualTransaction(db, householdId, id);
    if (before.amountCents !== amountCents) db.prepare('DELETE FROM transaction_splits WHERE transaction_id = ?').run(id);
    db.prepare('UPDATE transactions SET date = ?, name = ?, amount_cents = ? WHERE id = ?').run(date, name, amountCents, id);
    refreshManualBalance(db, before.accountId);
  })();
}

export function deleteManualTransaction(db: Db, householdId: string, id: string): void {
  db.transaction(() => {
    const before = requireManualTransaction(db, householdId, id);
    // The other half of a matched transfer is a transfer no longer.
    db.prepare(
      'UPDATE transactions SET pair_id = NULL WHERE pair_id = (SELECT pair_id FROM transactions WHERE id = ?) AND id <> ?',
    ).run(id, id);
    db.prepare('DELETE FROM transactions WHERE id = ?').run(id);
    refreshManualBalance(db, before.accountId);
  })();
}
