import type { Db } from '../../platform/db.js';
import { isCalendarDay } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { isDebtType } from '../accounts/manual-accounts.js';
import type { AccountRow } from '../accounts/sync.js';

/** A value entered for a VALUATION manual account. */
export interface ValueEntry {
  date: string;
  valueCents: number;
}

/**
 * Recomputes the stored balance of a manual account: the latest value entry of a VALUATION account
 * (null without one); for a LEDGER account the opening balance plus its register, or, for a debt,
 * the opening amount owed less the register (money in pays it down).
 */
export function refreshManualBalance(db: Db, accountId: string): void {
  const account = db
    .prepare('SELECT type, balance_mode, opening_balance_cents FROM accounts WHERE id = ?')
    .get(accountId) as Pick<AccountRow, 'type' | 'balance_mode'> & { opening_balance_cents: number | null } | undefined;
  if (!account) return;
  let current: number | null;
  if (account.balance_mode === 'VALUATION') {
    current =
      (db
        .prepare('SELECT value_cents FROM account_values WHERE account_id = ? ORDER BY date DESC LIMIT 1')
        .pluck()
        .get(accountId) as number | undefined) ?? null;
  } else {
    const register = db
      .prepare('SELECT IFNULL(SUM(amount_cents), 0) FROM transactions WHERE account_id = ?')
      .pluck()
      .get(accountId) as number;
    current = (account.opening_balance_cents ?? 0) + (isDebtType(account.type) ? -register : register);
  }
  db.prepare('UPDATE accounts SET current_cents = ? WHERE id = ?').run(current, accountId);
}

function requireValuation(account: AccountRow): void {
  if (account.balance_mode !== 'VALUATION') throw new HttpError(400, 'This account tracks transactions, not a value.');
}

/** The value entries of an account, newest first. */
export function listValues(db: Db, account: AccountRow): ValueEntry[] {
  requireValuation(account);
  return db
    .prepare('SELECT date, value_cents AS valueCents FROM account_values WHERE account_id = ? ORDER BY date DESC')
    .all(account.id) as ValueEntry[];
}

/** Records the value of an account on a day, replacing the one that day held. */
export function setValue(db: Db, account: AccountRow, entry: ValueEntry, now: number): void {
  requireValuation(account);
  if (!isCalendarDay(entry.date)) throw new HttpError(400, 'date must be a calendar day (YYYY-MM-DD).');
  db.transaction(() => {
    db.prepare(
      `INSERT INTO account_values (account_id, date, value_cents, created_at) VALUES (?, ?, ?, ?)
       ON CONFLICT (account_id, date) DO UPDATE SET value_cents = excluded.value_cents`,
    ).run(account.id, entry.date, entry.valueCents, new Date(now).toISOString());
    refreshManualBalance(db, account.id);
  })();
}

/** Removes the value recorded on a day; a 404 when there is none. */
export function deleteValue(db: Db, account: AccountRow, date: string): void {
  requireValuation(account);
  db.transaction(() => {
    const removed = db.prepare('DELETE FROM account_values WHERE account_id = ? AND date = ?').run(account.id, date);
    if (removed.changes === 0) throw new HttpError(404, 'No value is recorded on that date.');
    refreshManualBalance(db, account.id);
  })();
}
