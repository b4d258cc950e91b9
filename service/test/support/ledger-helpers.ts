import { randomUUID } from 'node:crypto';
import { SAMPLE_INSTITUTIONS } from '../../src/demo/sample-institutions.js';
import { linkNewItem } from '../../src/money/accounts/linked-institutions.js';
import { findUserByEmail } from '../../src/auth/users.js';
import { sessionOf } from './auth-helpers.js';
import type { RunningService } from './helpers.js';
import { api } from './money-helpers.js';

export interface SplitAnswer {
  category: string | null;
  amountCents: number;
}

export interface TransactionAnswer {
  id: string;
  date: string;
  name: string;
  merchantName: string | null;
  amountCents: number;
  pending: boolean;
  accountId: string;
  accountName: string;
  accountMask: string | null;
  accountType: string;
  institutionName: string;
  category: string | null;
  userCategory: string | null;
  categoryDetailed: string | null;
  logoUrl: string | null;
  merchantKey: string | null;
  splits: SplitAnswer[];
  origin: string;
  paired: boolean;
  // Detail only.
  note?: string | null;
  hidden?: boolean;
  pairId?: string | null;
}

export interface SummaryAnswer {
  inCents: number;
  outCents: number;
  netCents: number;
  count: number;
  transferCents: number;
  topCategories: Array<{ category: string; cents: number }>;
  uncategorizedCount: number;
  uncategorizedOutCents: number;
}

export interface LedgerAnswer {
  rows: TransactionAnswer[];
  total: number;
  page: number;
  pageSize: number;
  summary: SummaryAnswer;
}

export type LedgerQuery = Partial<Record<'search' | 'category' | 'accountId' | 'from' | 'to' | 'uncategorized' | 'page' | 'sort', string>>;

/** GET /api/plaid/transactions with the query; fails the test on anything but 200. */
export async function ledger(service: RunningService, token: string, query: LedgerQuery = {}): Promise<LedgerAnswer> {
  const search = new URLSearchParams(query as Record<string, string>).toString();
  const res = await api<LedgerAnswer>(service, token, 'GET', `/api/plaid/transactions${search ? `?${search}` : ''}`);
  if (res.status !== 200) throw new Error(`The ledger answered ${res.status}: ${JSON.stringify(res.body)}`);
  return res.body;
}

export function householdOf(service: RunningService, email: string): string {
  return service.app.db
    .prepare('SELECT m.household_id FROM household_members m JOIN users u ON u.id = m.user_id WHERE u.email = ?')
    .pluck()
    .get(email) as string;
}

/** The people the ledger tests act as, and the demo household's id. */
export interface LedgerPeople {
  /** Session tokens: the demo owner, its view-only member, and someone of another household. */
  owner: string;
  viewer: string;
  outsider: string;
  householdId: string;
}

export async function ledgerPeople(service: RunningService, now: number): Promise<LedgerPeople> {
  const [owner, viewer] = await Promise.all(['demo@fenmor.local', 'viewer@fenmor.local'].map((email) => sessionOf(service, email)));
  return { owner: owner!, viewer: viewer!, outsider: await otherHousehold(service, now), householdId: householdOf(service, 'demo@fenmor.local') };
}

/**
 * Puts nohousehold@fenmor.local into a household of its own with the Summit card linked, and
 * answers its session token.
 */
export async function otherHousehold(service: RunningService, now: number): Promise<string> {
  const db = service.app.db;
  const householdId = randomUUID();
  const at = new Date(now).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Elsewhere', at);
  const userId = findUserByEmail(db, 'nohousehold@fenmor.local')!.id;
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(householdId, userId, 'OWNER', at);
  const summit = SAMPLE_INSTITUTIONS.find((institution) => institution.key === 'summit')!;
  linkNewItem(db, { householdId, userId, institutionId: summit.institutionId, institutionName: summit.name }, summit.accounts, now);
  return sessionOf(service, 'nohousehold@fenmor.local');
}

// ---- The ledger worked out from the stored rows, independently of the service's code ----------

export interface RawTransaction {
  id: string;
  date: string;
  name: string;
  merchantName: string | null;
  note: string | null;
  amountCents: number;
  /** Hand-set, else the rule's for its merchant, else the bank's. */
  category: string | null;
  categoryDetailed: string | null;
  paired: boolean;
  hidden: boolean;
  accountId: string;
  accountName: string;
  institutionName: string;
  splits: SplitAnswer[];
}

/** Every transaction of the household as stored, with the effective category worked out here. */
export function rawLedger(service: RunningService, householdId: string): RawTransaction[] {
  const db = service.app.db;
  const rules = new Map(
    (db.prepare('SELECT merchant_key, category FROM rules WHERE household_id = ?').all(householdId) as Array<{ merchant_key: string; category: string }>).map(
      (rule) => [rule.merchant_key, rule.category],
    ),
  );
  const splits = new Map<string, SplitAnswer[]>();
  for (const part of db
    .prepare('SELECT transaction_id, category, amount_cents FROM transaction_splits WHERE household_id = ? ORDER BY transaction_id, position')
    .all(householdId) as Array<{ transaction_id: string; category: string | null; amount_cents: number }>) {
    splits.set(part.transaction_id, [...(splits.get(part.transaction_id) ?? []), { category: part.category, amountCents: part.amount_cents }]);
  }
  const rows = db
    .prepare(
      `SELECT t.id, t.date, t.name, t.merchant_name, t.merchant_key, t.note, t.amount_cents, t.user_category, t.plaid_category,
              t.plaid_category_detailed, t.pair_id, t.hidden, t.account_id, a.name AS account_name, i.institution_name
         FROM transactions t JOIN accounts a ON a.id = t.account_id LEFT JOIN plaid_items i ON i.id = a.item_id
        WHERE t.household_id = ?`,
    )
    .all(householdId) as Array<Record<string, string | number | null>>;
  return rows.map((row) => ({
    id: row.id as string,
    date: row.date as string,
    name: row.name as string,
    merchantName: row.merchant_name as string | null,
    note: row.note as string | null,
    amountCents: row.amount_cents as number,
    category: (row.user_category ?? (row.merchant_key !== null ? rules.get(row.merchant_key as string) : undefined) ?? row.plaid_category) as
      | string
      | null,
    categoryDetailed: row.plaid_category_detailed as string | null,
    paired: row.pair_id !== null,
    hidden: row.hidden === 1,
    accountId: row.account_id as string,
    accountName: row.account_name as string,
    institutionName: (row.institution_name ?? 'Manual') as string,
    splits: splits.get(row.id as string) ?? [],
  }));
}

function label(category: string | null): string {
  if (category === null) return 'Uncategorized';
  if (!/^[A-Z0-9]+(_[A-Z0-9]+)*$/.test(category)) return category;
  const words = category.toLowerCase().split('_').join(' ');
  return words[0]!.toUpperCase() + words.slice(1);
}

function transfer(t: RawTransaction): boolean {
  if (t.paired) return true;
  if (t.splits.length > 0) return false;
  if (t.category === 'TRANSFER_IN' || t.category === 'TRANSFER_OUT') return true;
  return t.category === 'LOAN_PAYMENTS' && ['LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', 'LOAN_PAYMENTS_OTHER_PAYMENT'].includes(t.categoryDetailed ?? '');
}

const partsOf = (t: RawTransaction): SplitAnswer[] => (t.splits.length > 0 ? t.splits : [{ category: t.category, amountCents: t.amountCents }]);

/** Whether a transaction is in the ledger's filtered set for the query. */
export function inLedger(t: RawTransaction, query: LedgerQuery): boolean {
  if (t.hidden) return false;
  if (query.from !== undefined && t.date < query.from) return false;
  if (query.to !== undefined && t.date > query.to) return false;
  if (query.accountId !== undefined && t.accountId !== query.accountId) return false;
  if (query.category !== undefined) {
    const wanted = query.category;
    if (t.splits.length > 0 ? !t.splits.some((part) => part.category === wanted) : t.category !== wanted) return false;
  }
  if (query.uncategorized === 'true' && (transfer(t) || !partsOf(t).some((part) => part.category === null))) return false;
  const text = query.search?.trim().toLowerCase();
  if (text) {
    const fields = [t.merchantName, t.name, t.category, label(t.category), t.accountName, t.institutionName, t.note];
    if (!fields.some((field) => field !== null && field.toLowerCase().includes(text))) return false;
  }
  return true;
}

/** The summary of a set of transactions by the transfer and spending rules. */
export function summaryOf(set: readonly RawTransaction[]): SummaryAnswer {
  let inCents = 0;
  let outCents = 0;
  let transferCents = 0;
  let uncategorizedCount = 0;
  let uncategorizedOutCents = 0;
  const spent = new Map<string, number>();
  for (const t of set) {
    if (transfer(t)) {
      transferCents += Math.abs(t.amountCents);
      continue;
    }
    if (t.amountCents > 0) inCents += t.amountCents;
    else outCents -= t.amountCents;
    if (partsOf(t).some((part) => part.category === null)) uncategorizedCount++;
    if (t.amountCents >= 0) continue;
    for (const part of partsOf(t)) {
      if (part.category === null) uncategorizedOutCents -= part.amountCents;
      else spent.set(part.category, (spent.get(part.category) ?? 0) - part.amountCents);
    }
  }
  const topCategories = [...spent]
    .filter(([, cents]) => cents > 0)
    .sort(([a, x], [b, y]) => y - x || (a < b ? -1 : 1))
    .slice(0, 4)
    .map(([category, cents]) => ({ category, cents }));
  return {
    inCents,
    outCents,
    netCents: inCents - outCents,
    count: set.length,
    transferCents,
    topCategories,
    uncategorizedCount,
    uncategorizedOutCents,
  };
}

/** The ids of the query's page: date order, then id order, in the query's direction. */
export function pageOf(set: readonly RawTransaction[], query: LedgerQuery, pageSize: number): string[] {
  const direction = query.sort === 'date_asc' ? 1 : -1;
  const sorted = [...set].sort((a, b) => direction * (a.date < b.date ? -1 : a.date > b.date ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  const page = Number(query.page ?? 1);
  return sorted.slice((page - 1) * pageSize, page * pageSize).map((t) => t.id);
}
