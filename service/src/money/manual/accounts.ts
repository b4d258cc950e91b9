import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { isCalendarDay } from '../../platform/days.js';
import { freeText } from '../../platform/text.js';
import { HttpError } from '../../platform/errors.js';
import {
  isDebtType,
  MANUAL_KINDS,
  manualAccountType,
  type BalanceMode,
  type DebtKind,
  type ManualKind,
} from '../accounts/manual-accounts.js';
import type { AccountRow } from '../accounts/sync.js';
import { refreshManualBalance } from './values.js';

/** What a debt owes and when; every field may be left out of a change. */
export interface Liability {
  kind?: DebtKind;
  interestRateBps?: number | null;
  minimumPaymentCents?: number | null;
  nextDueDate?: string | null;
  originationPrincipalCents?: number | null;
  expectedPayoffDate?: string | null;
}

/** A loan entered with the asset it secures. */
export interface NewLoan {
  name: string;
  valueCents: number;
  valueDate: string;
  liability?: Liability;
}

export interface NewAccountBody {
  name: string;
  kind: ManualKind;
  balanceMode: BalanceMode;
  openingBalanceCents?: number;
  openingDate?: string;
  valueCents?: number;
  valueDate?: string;
  liability?: Liability;
  details?: Record<string, unknown> | null;
  securedByDebtIds?: string[];
  loan?: NewLoan;
}

export interface AccountPatch {
  name?: string;
  details?: Record<string, unknown> | null;
  liability?: Liability;
}

export const NAME_MAX = 60;
const DETAIL_TEXT_MAX = 100;

/** The detail fields of each kind that has them. */
const DETAIL_FIELDS: Partial<Record<ManualKind, readonly string[]>> = {
  PROPERTY: ['address', 'city', 'state', 'postalCode'],
  VEHICLE: ['year', 'make', 'model', 'bodyType'],
};

/** Kinds that debts can secure. */
export const SECURABLE_KINDS: readonly ManualKind[] = ['PROPERTY', 'VEHICLE'];

function accountName(raw: string, message = 'Give the account a name.'): string {
  return freeText(raw, { label: 'Names', max: NAME_MAX, required: message });
}

function day(value: string | null | undefined, field: string): void {
  if (value !== undefined && value !== null && !isCalendarDay(value)) {
    throw new HttpError(400, `${field} must be a calendar day (YYYY-MM-DD).`);
  }
}

/**
 * The details of a kind, as stored: only the kind's fields, strings trimmed and empty ones dropped,
 * the year a whole number from 1900 to 2100. Null when nothing is left, or for a kind without details.
 */
export function cleanDetails(kind: ManualKind, details: Record<string, unknown> | null | undefined): Record<string, unknown> | null {
  const fields = DETAIL_FIELDS[kind];
  if (!details || !fields) return null;
  const clean: Record<string, unknown> = {};
  for (const [field, value] of Object.entries(details)) {
    if (value === null || value === undefined) continue;
    if (!fields.includes(field)) throw new HttpError(400, `${field} is not a detail of this kind of account.`);
    if (field === 'year') {
      if (typeof value !== 'number' || !Number.isInteger(value) || value < 1900 || value > 2100) {
        throw new HttpError(400, 'Enter a four-digit year, like 2019.');
      }
      clean.year = value;
      continue;
    }
    if (typeof value !== 'string') throw new HttpError(400, `${field} must be text.`);
    const text = freeText(value, { label: field, max: DETAIL_TEXT_MAX });
    if (text !== '') clean[field] = text;
  }
  return Object.keys(clean).length === 0 ? null : clean;
}

/** Writes the given liability fields onto a debt account; the debt kind also decides its type. */
function applyLiability(db: Db, accountId: string, liability: Liability): void {
  day(liability.nextDueDate, 'nextDueDate');
  day(liability.expectedPayoffDate, 'expectedPayoffDate');
  const columns: Array<[string, unknown]> = [];
  if (liability.kind !== undefined) {
    columns.push(['debt_kind', liability.kind], ['type', manualAccountType('LOAN', liability.kind)]);
  }
  if (liability.interestRateBps !== undefined) columns.push(['interest_rate_bps', liability.interestRateBps]);
  if (liability.minimumPaymentCents !== undefined) columns.push(['minimum_payment_cents', liability.minimumPaymentCents]);
  if (liability.nextDueDate !== undefined) columns.push(['next_due_date', liability.nextDueDate]);
  if (liability.originationPrincipalCents !== undefined) {
    columns.push(['origination_principal_cents', liability.originationPrincipalCents]);
  }
  if (liability.expectedPayoffDate !== undefined) columns.push(['expected_payoff_date', liability.expectedPayoffDate]);
  if (columns.length === 0) return;
  db.prepare(`UPDATE accounts SET ${columns.map(([column]) => `${column} = ?`).join(', ')} WHERE id = ?`).run(
    ...columns.map(([, value]) => value),
    accountId,
  );
}

interface Insert {
  householdId: string;
  name: string;
  kind: ManualKind;
  balanceMode: BalanceMode;
  details: Record<string, unknown> | null;
  opening: { cents: number; date: string } | null;
  value: { cents: number; date: string } | null;
  liability: Liability | null;
  createdAt: string;
}

function insertAccount(db: Db, account: Insert): string {
  const id = randomUUID();
  const debtKind = account.kind === 'LOAN' ? (account.liability?.kind ?? 'LOAN') : null;
  db.prepare(
    `INSERT INTO accounts (id, household_id, name, type, current_cents, manual_kind, balance_mode, debt_kind, details,
                           opening_balance_cents, opening_date, created_at)
     VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    account.householdId,
    account.name,
    manualAccountType(account.kind, debtKind),
    account.kind,
    account.balanceMode,
    debtKind,
    account.details ? JSON.stringify(account.details) : null,
    account.opening?.cents ?? null,
    account.opening?.date ?? null,
    account.createdAt,
  );
  if (account.value) {
    db.prepare('INSERT INTO account_values (account_id, date, value_cents, created_at) VALUES (?, ?, ?, ?)').run(
      id,
      account.value.date,
      account.value.cents,
      account.createdAt,
    );
  }
  if (account.liability) applyLiability(db, id, account.liability);
  refreshManualBalance(db, id);
  return id;
}

/** A debt account (credit or loan, linked or manual) of the household, or a 400. */
function requireDebt(db: Db, householdId: string, debtId: string): AccountRow {
  const debt = db.prepare('SELECT * FROM accounts WHERE id = ? AND household_id = ?').get(debtId, householdId) as
    | AccountRow
    | undefined;
  if (!debt) throw new HttpError(404, 'Debt not found.');
  if (!isDebtType(debt.type)) throw new HttpError(400, 'Only a credit card or a loan can secure an asset.');
  return debt;
}

function link(db: Db, assetId: string, debtId: string, createdAt: string): void {
  db.prepare('INSERT OR IGNORE INTO secured_debts (asset_account_id, debt_account_id, created_at) VALUES (?, ?, ?)').run(
    assetId,
    debtId,
    createdAt,
  );
}

/**
 * Creates a manual account as the new-account wizard describes it: its opening balance or first
 * value, its details or liability, and for an asset the debts that secure it (existing ones and a
 * new manual loan). Answers the new account's id.
 */
export function createAccount(db: Db, householdId: string, body: NewAccountBody, now: number): string {
  const createdAt = new Date(now).toISOString();
  const name = accountName(body.name);
  const securable = SECURABLE_KINDS.includes(body.kind);
  if (body.kind !== 'LOAN' && body.liability) throw new HttpError(400, 'Only a loan has liability details.');
  if (!securable && (body.securedByDebtIds?.length || body.loan)) throw new HttpError(400, 'Only property and vehicles can be secured by debts.');
  let opening: Insert['opening'] = null;
  let value: Insert['value'] = null;
  if (body.balanceMode === 'LEDGER') {
    if (body.openingBalanceCents === undefined || body.openingDate === undefined) {
      throw new HttpError(400, 'Enter an opening balance and an opening date.');
    }
    day(body.openingDate, 'openingDate');
    opening = { cents: body.openingBalanceCents, date: body.openingDate };
  } else {
    if (body.valueCents === undefined || body.valueDate === undefined) throw new HttpError(400, 'Enter a value and a value date.');
    day(body.valueDate, 'valueDate');
    value = { cents: body.valueCents, date: body.valueDate };
  }
  const details = cleanDetails(body.kind, body.details);

  return db.transaction(() => {
    const debts = [...new Set(body.securedByDebtIds ?? [])].map((id) => requireDebt(db, householdId, id));
    const id = insertAccount(db, {
      householdId,
      name,
      kind: body.kind,
      balanceMode: body.balanceMode,
      details,
      opening,
      value,
      liability: body.kind === 'LOAN' ? (body.liability ?? {}) : null,
      createdAt,
    });
    for (const debt of debts) link(db, id, debt.id, createdAt);
    if (body.loan) {
      day(body.loan.valueDate, 'loan.valueDate');
      const loanId = insertAccount(db, {
        householdId,
        name: accountName(body.loan.name, 'Give the loan a name.'),
        kind: 'LOAN',
        balanceMode: 'VALUATION',
        details: null,
        opening: null,
        value: { cents: body.loan.valueCents, date: body.loan.valueDate },
        liability: body.loan.liability ?? {},
        createdAt,
      });
      link(db, id, loanId, createdAt);
    }
    return id;
  })();
}

/** Renames an account and changes its details or, for a loan, its liability details. */
export function updateAccount(db: Db, account: AccountRow, patch: AccountPatch): void {
  const kind = account.manual_kind as ManualKind;
  if (patch.liability && kind !== 'LOAN') throw new HttpError(400, 'Only a loan has liability details.');
  const name = patch.name === undefined ? undefined : accountName(patch.name);
  const details = patch.details === undefined ? undefined : cleanDetails(kind, patch.details);
  db.transaction(() => {
    if (name !== undefined) db.prepare('UPDATE accounts SET name = ? WHERE id = ?').run(name, account.id);
    if (details !== undefined) {
      db.prepare('UPDATE accounts SET details = ? WHERE id = ?').run(details ? JSON.stringify(details) : null, account.id);
    }
    if (patch.liability) {
      applyLiability(db, account.id, patch.liability);
      // A change between a card and a loan turns the direction of a register.
      refreshManualBalance(db, account.id);
    }
  })();
}

/** Records that a debt of the household secures the manual asset `asset`. */
export function linkDebt(db: Db, householdId: string, asset: AccountRow, debtId: string, now: number): void {
  if (!SECURABLE_KINDS.includes(asset.manual_kind as ManualKind)) {
    throw new HttpError(400, 'Only property and vehicles can be secured by debts.');
  }
  const debt = requireDebt(db, householdId, debtId);
  link(db, asset.id, debt.id, new Date(now).toISOString());
}

/** Ends the link between an asset and a debt; a 404 when there is none. */
export function unlinkDebt(db: Db, asset: AccountRow, debtId: string): void {
  const removed = db
    .prepare('DELETE FROM secured_debts WHERE asset_account_id = ? AND debt_account_id = ?')
    .run(asset.id, debtId);
  if (removed.changes === 0) throw new HttpError(404, 'That debt is not linked to this account.');
}

export const KIND_NAMES = MANUAL_KINDS.map((entry) => entry.kind);
