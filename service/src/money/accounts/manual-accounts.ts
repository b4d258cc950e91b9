import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { HttpError } from '../../platform/errors.js';
import type { AccountRow } from './sync.js';
import type { BalanceMode, ManualAccount, ManualAccountDetails, ManualAccountGroup, ManualKind, SecuredDebt } from './schemas.js';

export type { BalanceMode, ManualAccount, ManualAccountGroup, ManualKind, SecuredDebt };
export type DebtKind = 'CREDIT' | 'MORTGAGE' | 'STUDENT' | 'AUTO' | 'LOAN';

/** The manual kinds in the order their groups are listed, with the group label and account type. */
export const MANUAL_KINDS: ReadonlyArray<{ kind: ManualKind; label: string; type: string; balanceMode: BalanceMode }> = [
  { kind: 'CASH', label: 'Cash', type: 'depository', balanceMode: 'LEDGER' },
  { kind: 'PROPERTY', label: 'Property', type: 'other', balanceMode: 'VALUATION' },
  { kind: 'VEHICLE', label: 'Vehicles', type: 'other', balanceMode: 'VALUATION' },
  { kind: 'CRYPTO', label: 'Crypto', type: 'investment', balanceMode: 'VALUATION' },
  { kind: 'LOAN', label: 'Loans', type: 'loan', balanceMode: 'VALUATION' },
  { kind: 'OTHER', label: 'Other', type: 'other', balanceMode: 'VALUATION' },
];

/** The account type of a manual account: a LOAN whose debt kind is CREDIT is a credit account. */
export function manualAccountType(kind: ManualKind, debtKind: DebtKind | null): string {
  if (kind === 'LOAN' && debtKind === 'CREDIT') return 'credit';
  return MANUAL_KINDS.find((entry) => entry.kind === kind)!.type;
}

export const isDebtType = (type: string): boolean => type === 'credit' || type === 'loan';

/** An account's value with the debt sign: what it adds to net worth (null counts as 0). */
export function signedValue(type: string, currentCents: number | null): number {
  const value = currentCents ?? 0;
  return isDebtType(type) && value !== 0 ? -value : value;
}

/** The household's manual accounts grouped by kind, in kind order; kinds without accounts are left out. */
export function listManualGroups(db: Db, householdId: string): ManualAccountGroup[] {
  const rows = db
    .prepare('SELECT * FROM accounts WHERE household_id = ? AND manual_kind IS NOT NULL ORDER BY created_at, rowid')
    .all(householdId) as AccountRow[];
  const links = db
    .prepare(
      `SELECT s.asset_account_id AS assetId, d.id, d.name, COALESCE(i.institution_name, 'Manual') AS institutionName,
              d.current_cents AS currentCents, d.interest_rate_bps AS interestRateBps
         FROM secured_debts s
         JOIN accounts a ON a.id = s.asset_account_id
         JOIN accounts d ON d.id = s.debt_account_id
         LEFT JOIN plaid_items i ON i.id = d.item_id
        WHERE a.household_id = ?
        ORDER BY s.created_at, s.rowid`,
    )
    .all(householdId) as Array<SecuredDebt & { assetId: string }>;

  return MANUAL_KINDS.flatMap(({ kind, label }) => {
    const accounts = rows
      .filter((row) => row.manual_kind === kind)
      .map((row): ManualAccount => {
        const securedDebts = links.filter((link) => link.assetId === row.id).map(({ assetId: _asset, ...debt }) => debt);
        const owed = securedDebts.reduce((sum, debt) => sum + (debt.currentCents ?? 0), 0);
        return {
          id: row.id,
          name: row.name,
          kind,
          type: row.type,
          balanceMode: row.balance_mode as BalanceMode,
          currentCents: row.current_cents,
          details: row.details ? (JSON.parse(row.details) as ManualAccountDetails) : null,
          securedDebts,
          equityCents: isDebtType(row.type) || row.current_cents === null ? null : row.current_cents - owed,
        };
      });
    if (accounts.length === 0) return [];
    const totalCents = accounts.reduce((sum, account) => sum + signedValue(account.type, account.currentCents), 0);
    return [{ kind, label, totalCents, accounts }];
  });
}

export interface NewManualAccount {
  householdId: string;
  name: string;
  kind: ManualKind;
  balanceMode?: BalanceMode;
  currentCents: number | null;
  interestRateBps?: number | null;
  debtKind?: DebtKind | null;
  details?: Record<string, unknown> | null;
  createdAt: string;
}

export function createManualAccount(db: Db, account: NewManualAccount): string {
  const id = randomUUID();
  const debtKind = account.kind === 'LOAN' ? (account.debtKind ?? 'LOAN') : null;
  db.prepare(
    `INSERT INTO accounts (id, household_id, name, type, current_cents, interest_rate_bps, manual_kind, balance_mode,
                           debt_kind, details, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    account.householdId,
    account.name,
    manualAccountType(account.kind, debtKind),
    account.currentCents,
    account.interestRateBps ?? null,
    account.kind,
    account.balanceMode ?? MANUAL_KINDS.find((entry) => entry.kind === account.kind)!.balanceMode,
    debtKind,
    account.details ? JSON.stringify(account.details) : null,
    account.createdAt,
  );
  return id;
}

/** Records that the debt `debtId` secures the asset `assetId`. */
export function linkSecuredDebt(db: Db, assetId: string, debtId: string, createdAt: string): void {
  db.prepare(
    'INSERT OR IGNORE INTO secured_debts (asset_account_id, debt_account_id, created_at) VALUES (?, ?, ?)',
  ).run(assetId, debtId, createdAt);
}

/** The manual account `accountId` of the household, or a 404. */
export function requireManualAccount(db: Db, householdId: string, accountId: string): AccountRow {
  const row = db
    .prepare('SELECT * FROM accounts WHERE id = ? AND household_id = ? AND manual_kind IS NOT NULL')
    .get(accountId, householdId) as AccountRow | undefined;
  if (!row) throw new HttpError(404, 'Account not found.');
  return row;
}

/** Removes a manual account with its transactions and the secured-debt links it takes part in. */
export function deleteManualAccount(db: Db, accountId: string): void {
  db.transaction(() => {
    db.prepare('DELETE FROM secured_debts WHERE asset_account_id = ? OR debt_account_id = ?').run(accountId, accountId);
    db.prepare('DELETE FROM transactions WHERE account_id = ?').run(accountId);
    db.prepare('DELETE FROM accounts WHERE id = ?').run(accountId);
  })();
}
