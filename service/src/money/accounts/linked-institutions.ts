import { randomBytes, randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { addDays, localDay } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import type { AccountTemplate } from '../../demo/sample-institutions.js';
import { generateHistory, type AccountRow } from './sync.js';
import { pairTransfers } from '../ledger/transfers.js';
import type { Account, ItemStatus, PlaidItem } from './schemas.js';

export type { Account, ItemStatus, PlaidItem };

export interface ItemRow {
  id: string;
  household_id: string;
  plaid_item_id: string;
  institution_id: string;
  institution_name: string;
  status: ItemStatus;
  consent_expires_at: string | null;
  new_accounts_available: number;
  available_accounts: string;
  last_synced_at: string | null;
  generator_seed: string;
  created_at: string;
}

/** Days of history a newly linked account comes with. */
export const HISTORY_DAYS = 90;
/** How long a user's consent to share data lasts after a link. */
export const CONSENT_MS = 365 * 24 * 60 * 60 * 1000;

export function toAccount(row: AccountRow): Account {
  return {
    id: row.id,
    name: row.name,
    mask: row.mask,
    type: row.type,
    subtype: row.subtype,
    currentCents: row.current_cents,
    availableCents: row.available_cents,
    interestRateBps: row.interest_rate_bps,
  };
}

/** A household's institutions, in the order they were linked, each with its accounts. */
export function listItems(db: Db, householdId: string): PlaidItem[] {
  const items = db
    .prepare('SELECT * FROM plaid_items WHERE household_id = ? ORDER BY created_at, rowid')
    .all(householdId) as ItemRow[];
  const accounts = db
    .prepare(
      `SELECT * FROM accounts WHERE household_id = ? AND item_id IS NOT NULL ORDER BY created_at, rowid`,
    )
    .all(householdId) as AccountRow[];
  return items.map((item) => {
    const own = accounts.filter((row) => row.item_id === item.id).map(toAccount);
    return {
      id: item.id,
      institutionName: item.institution_name,
      status: item.status,
      consentExpiresAt: item.consent_expires_at,
      newAccountsAvailable: item.new_accounts_available === 1,
      accountCount: own.length,
      lastSyncedAt: item.last_synced_at,
      accounts: own,
    };
  });
}

/** The item `itemId` of the household, or a 404 when there is none (or it is another's). */
export function requireItem(db: Db, householdId: string, itemId: string): ItemRow {
  const item = db
    .prepare('SELECT * FROM plaid_items WHERE id = ? AND household_id = ?')
    .get(itemId, householdId) as ItemRow | undefined;
  if (!item) throw new HttpError(404, 'Bank connection not found.');
  return item;
}

export function itemAccounts(db: Db, itemId: string): AccountRow[] {
  return db.prepare('SELECT * FROM accounts WHERE item_id = ? ORDER BY created_at, rowid').all(itemId) as AccountRow[];
}

/** Refuses to sync a login the institution no longer lets the service read (HTTP 409). */
export function assertSyncable(item: ItemRow): void {
  if (item.status === 'LOGIN_REQUIRED') {
    throw new HttpError(409, `${item.institution_name} needs you to sign in again.`);
  }
  if (item.status === 'REVOKED') {
    throw new HttpError(409, `${item.institution_name} no longer shares data with Fenmor.`);
  }
}

/** An id in the style of the data provider's: 37 letters and digits. */
function providerId(): string {
  return randomBytes(30).toString('base64url').replace(/[-_]/g, '').padEnd(37, 'x').slice(0, 37);
}

export interface NewItem {
  householdId: string;
  userId: string | null;
  institutionId: string;
  institutionName: string;
  status?: ItemStatus;
  consentExpiresAt?: string | null;
  newAccountsAvailable?: boolean;
  /** Accounts the institution offers but that are not shared yet. */
  availableAccounts?: readonly AccountTemplate[];
  lastSyncedAt?: string | null;
  /** Seed of the generated history; random when absent. */
  seed?: string;
  createdAt: string;
}

export function createItem(db: Db, item: NewItem): ItemRow {
  const id = randomUUID();
  db.prepare(
    `INSERT INTO plaid_items (id, household_id, plaid_item_id, institution_id, institution_name, status,
                              consent_expires_at, new_accounts_available, available_accounts, last_synced_at,
                              generator_seed, created_by, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    item.householdId,
    providerId(),
    item.institutionId,
    item.institutionName,
    item.status ?? 'ACTIVE',
    item.consentExpiresAt ?? null,
    item.newAccountsAvailable ? 1 : 0,
    JSON.stringify(item.availableAccounts ?? []),
    item.lastSyncedAt ?? null,
    item.seed ?? randomBytes(12).toString('base64url'),
    item.userId,
    item.createdAt,
  );
  return db.prepare('SELECT * FROM plaid_items WHERE id = ?').get(id) as ItemRow;
}

/**
 * Adds accounts to an item, each with HISTORY_DAYS days (or `historyDays`) of generated
 * transactions up to `historyTo` (the day of the item's last sync). Returns the new accounts.
 */
export function addItemAccounts(
  db: Db,
  item: ItemRow,
  templates: readonly AccountTemplate[],
  options: { createdAt: number; historyTo: string; today: string; historyDays?: number },
): AccountRow[] {
  const insert = db.prepare(
    `INSERT INTO accounts (id, household_id, item_id, plaid_account_id, name, mask, type, subtype, current_cents,
                           available_cents, interest_rate_bps, debt_kind, generator_seed, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  const select = db.prepare('SELECT * FROM accounts WHERE id = ?');
  const existing = db.prepare('SELECT COUNT(*) FROM accounts WHERE item_id = ?').pluck().get(item.id) as number;
  return templates.map((template, index) => {
    const id = randomUUID();
    insert.run(
      id,
      item.household_id,
      item.id,
      providerId(),
      template.name,
      template.mask,
      template.type,
      template.subtype,
      template.currentCents,
      template.availableCents,
      template.interestRateBps,
      debtKindOf(template.type, template.subtype),
      `${item.generator_seed}/${existing + index}`,
      new Date(options.createdAt + index).toISOString(),
    );
    const row = select.get(id) as AccountRow;
    generateHistory(db, row, {
      from: addDays(options.historyTo, -((options.historyDays ?? HISTORY_DAYS) - 1)),
      to: options.historyTo,
      today: options.today,
      createdAt: new Date(options.createdAt).toISOString(),
    });
    return row;
  });
}

/** The debt kind a linked debt account's type and subtype imply, or null for an asset. */
export function debtKindOf(type: string, subtype: string | null): string | null {
  if (type === 'credit') return 'CREDIT';
  if (type !== 'loan') return null;
  switch ((subtype ?? '').toLowerCase()) {
    case 'mortgage':
    case 'home equity':
      return 'MORTGAGE';
    case 'student':
      return 'STUDENT';
    case 'auto':
      return 'AUTO';
    default:
      return 'LOAN';
  }
}

/** Links a new institution login for a household: a fresh ACTIVE item with its accounts. */
export function linkNewItem(
  db: Db,
  link: { householdId: string; userId: string | null; institutionId: string; institutionName: string },
  templates: readonly AccountTemplate[],
  now: number,
): ItemRow {
  const at = new Date(now).toISOString();
  const item = createItem(db, {
    ...link,
    status: 'ACTIVE',
    consentExpiresAt: new Date(now + CONSENT_MS).toISOString(),
    lastSyncedAt: at,
    createdAt: at,
  });
  const today = localDay(now);
  addItemAccounts(db, item, templates, { createdAt: now, historyTo: today, today });
  pairTransfers(db, item.household_id, addDays(today, -(HISTORY_DAYS - 1)));
  return item;
}

/**
 * A finished relink: the login works again with a fresh consent. With account selection the
 * accounts the institution newly offers are added and nothing is on offer any more; without it
 * the offer (and "new accounts available") stays for a later "Add accounts".
 */
export function completeRelink(db: Db, item: ItemRow, accountSelection: boolean, now: number): void {
  if (accountSelection) {
    const offered = JSON.parse(item.available_accounts) as AccountTemplate[];
    const today = localDay(now);
    addItemAccounts(db, item, offered, { createdAt: now, historyTo: today, today });
    pairTransfers(db, item.household_id, addDays(today, -(HISTORY_DAYS - 1)));
    db.prepare("UPDATE plaid_items SET new_accounts_available = 0, available_accounts = '[]' WHERE id = ?").run(item.id);
  }
  db.prepare("UPDATE plaid_items SET status = 'ACTIVE', consent_expires_at = ? WHERE id = ?").run(
    new Date(now + CONSENT_MS).toISOString(),
    item.id,
  );
}

/** Removes an item; its accounts, their transactions and secured-debt links go with it. */
export function deleteItem(db: Db, itemId: string): void {
  db.transaction(() => {
    db.prepare(
      `DELETE FROM secured_debts
        WHERE asset_account_id IN (SELECT id FROM accounts WHERE item_id = ?)
           OR debt_account_id IN (SELECT id FROM accounts WHERE item_id = ?)`,
    ).run(itemId, itemId);
    db.prepare('DELETE FROM transactions WHERE account_id IN (SELECT id FROM accounts WHERE item_id = ?)').run(itemId);
    db.prepare('DELETE FROM accounts WHERE item_id = ?').run(itemId);
    db.prepare('DELETE FROM plaid_items WHERE id = ?').run(itemId);
  })();
}
