import type { Db } from '../../platform/db.js';
import { addDays, lastDayOfMonth } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { FOLDED_INTO_ASCII, foldText } from '../../platform/fold.js';
import { freeText } from '../../platform/text.js';
import { chosenCategory, listCategories, rememberCategory } from '../categories/categories.js';
import {
  categoryLabel,
  summarize,
  transferSql,
  type PartGroup,
  type TransactionGroup,
} from './money-rules.js';
import type { Counterparty, LedgerPage, LedgerSummary, Location, SplitPart, Transaction, TransactionDetail } from './schemas.js';

export type { SplitPart, Transaction, TransactionDetail };

/** Rows per page of the ledger. */
export const PAGE_SIZE = 50;

/** Rows in date order a short search's page is first looked for in (or ten times the rows up to the page's end, if more). */
const PAGE_WALK_ROWS = 2000;

/** Searches this short cannot use the trigram index and scan the texts instead. */
const INDEXED_SEARCH_MIN = 3;

/** Institution name shown for manual accounts. */
export const MANUAL_INSTITUTION = 'Manual';

export interface LedgerQuery {
  search?: string;
  category?: string;
  accountId?: string;
  from?: string;
  to?: string;
  uncategorized?: boolean;
  page?: number;
  sort?: 'date_desc' | 'date_asc';
}

interface TransactionRow {
  id: string;
  date: string;
  name: string;
  merchant_name: string | null;
  amount_cents: number;
  pending: number;
  account_id: string;
  account_name: string;
  account_mask: string | null;
  account_type: string;
  institution_name: string;
  category: string | null;
  user_category: string | null;
  plaid_category_detailed: string | null;
  logo_url: string | null;
  merchant_key: string | null;
  split_count: number;
  origin: 'PLAID' | 'MANUAL';
  pair_id: string | null;
  authorized_date: string | null;
  authorized_datetime: string | null;
  payment_channel: string | null;
  website: string | null;
  location: string | null;
  counterparties: string | null;
  original_description: string | null;
  note: string | null;
  hidden: number;
}

const ROW_SQL = `
  SELECT t.id, t.date, t.name, t.merchant_name, t.amount_cents, t.pending, t.account_id, a.name AS account_name,
         a.mask AS account_mask, a.type AS account_type, COALESCE(i.institution_name, '${MANUAL_INSTITUTION}') AS institution_name,
         t.category, t.user_category, t.plaid_category_detailed, t.logo_url, t.merchant_key, t.split_count, t.origin,
         t.pair_id, t.authorized_date, t.authorized_datetime, t.payment_channel, t.website, t.location, t.counterparties,
         t.original_description, t.note, t.hidden
    FROM transactions t
    JOIN accounts a ON a.id = t.account_id
    LEFT JOIN plaid_items i ON i.id = a.item_id`;

function toTransaction(row: TransactionRow, splits: SplitPart[]): Transaction {
  return {
    id: row.id,
    date: row.date,
    name: row.name,
    merchantName: row.merchant_name,
    amountCents: row.amount_cents,
    pending: row.pending === 1,
    accountId: row.account_id,
    accountName: row.account_name,
    accountMask: row.account_mask,
    accountType: row.account_type,
    institutionName: row.institution_name,
    category: row.category,
    userCategory: row.user_category,
    categoryDetailed: row.plaid_category_detailed,
    logoUrl: row.logo_url,
    merchantKey: row.merchant_key,
    splits,
    origin: row.origin,
    paired: row.pair_id !== null,
  };
}

/** The split parts of the given transactions, in part order. */
function splitsOf(db: Db, ids: readonly string[]): Map<string, SplitPart[]> {
  const parts = new Map<string, SplitPart[]>();
  if (ids.length === 0) return parts;
  const rows = db
    .prepare(
      `SELECT transaction_id AS id, category, amount_cents AS amountCents FROM transaction_splits
        WHERE transaction_id IN (${ids.map(() => '?').join(', ')}) ORDER BY transaction_id, position`,
    )
    .all(...ids) as Array<{ id: string } & SplitPart>;
  for (const { id, ...part } of rows) {
    const list = parts.get(id) ?? [];
    list.push(part);
    parts.set(id, list);
  }
  return parts;
}

/** The text has a character beyond ASCII (its UTF-8 is longer than its characters). */
const beyondAscii = (column: string) => `octet_length(${column}) <> length(${column})`;

/**
 * The condition that the searched texts of `t` contain `folded` (a search folded by `foldText`),
 * compared one text at a time. lower() folds ASCII letters only, so it finds what `foldText`
 * finds in texts of ASCII; only texts with other characters are folded here, and only when the
 * search could be found in them otherwise. (Searches hold no control characters, so never the
 * separator of the searched columns.)
 */
function textContains(folded: string): Condition {
  const ascii = /^[\u0000-\u007f]*$/.test(folded);
  const plain = 'instr(lower(t.search_text), ?) > 0';
  const unfolded = `(${beyondAscii('t.search_text')} AND instr(fold_text(t.search_text), ?) > 0)`;
  if (!ascii) return { where: unfolded, params: [folded] };
  if (![...FOLDED_INTO_ASCII].some((char) => folded.includes(char))) return { where: plain, params: [folded] };
  return { where: `(${plain} OR ${unfolded})`, params: [folded, folded] };
}

/** An SQL condition over the transactions row `t`, with its parameters. */
interface Condition {
  where: string;
  params: unknown[];
}

/** A search: its text and the accounts and categories whose names or labels contain it. */
interface Search {
  text: string;
  accounts: string[];
  categories: string[];
  /** The text is inside "Uncategorized": transactions without a category match. */
  uncategorized: boolean;
}

/**
 * The ledger's filtered set: the rows of `t` that meet `base`, and, when `arms` is given, one of
 * the arms. The arms are disjoint (unsplit transactions by their category, split ones by their
 * parts), so that each can be read in date order from an index of its own.
 */
interface Filter {
  base: Condition;
  arms?: [Condition, Condition];
  /**
   * Set when the filter is the household's transactions of a date range (open at either end),
   * maybe of one category, and nothing else: the month totals can serve it.
   */
  range?: { from?: string; to?: string; category?: string };
  /**
   * Set when the filter has a search: how the matching rows are read. A short search without an
   * account or dates to narrow it compares every text of the household's ledger: reading the
   * table in storage order costs far less than a lookup of each row from a ledger index (in a
   * database of several households, it reads the others' rows too).
   */
  search?: { scanTable: boolean };
}

const and = (...conditions: Condition[]): Condition => ({
  where: conditions.map((condition) => condition.where).join(' AND '),
  params: conditions.flatMap((condition) => condition.params),
});

const placeholders = (values: readonly unknown[]) => values.map(() => '?').join(', ');

/**
 * The search: the text, case-insensitively (letters folded as by `foldText`), inside the merchant
 * name, name, note, the account's or institution's name, or the effective category or its label.
 */
function searchOf(db: Db, householdId: string, text: string): Search {
  const folded = foldText(text);
  const has = (value: string) => foldText(value).includes(folded);
  const accounts = (
    db
      .prepare(
        `SELECT a.id, a.name, COALESCE(i.institution_name, '${MANUAL_INSTITUTION}') AS institution
           FROM accounts a LEFT JOIN plaid_items i ON i.id = a.item_id WHERE a.household_id = ?`,
      )
      .all(householdId) as Array<{ id: string; name: string; institution: string }>
  )
    .filter((account) => has(account.name) || has(account.institution))
    .map((account) => account.id);
  const categories = listCategories(db, householdId).filter((category) => has(category) || has(categoryLabel(category)));
  return { text, accounts, categories, uncategorized: has(categoryLabel(null)) };
}

const isShort = (search: Search) => [...search.text].length < INDEXED_SEARCH_MIN;

function searchCondition(householdId: string, search: Search): Condition {
  const { accounts, categories, uncategorized } = search;
  if (isShort(search)) {
    // Too short for the trigram index: the texts are compared one by one.
    const contains = textContains(foldText(search.text));
    const parts = [contains.where];
    const params: unknown[] = [...contains.params];
    if (accounts.length > 0) {
      parts.push(`t.account_id IN (${placeholders(accounts)})`);
      params.push(...accounts);
    }
    if (categories.length > 0) {
      parts.push(`t.category IN (${placeholders(categories)})`);
      params.push(...categories);
    }
    if (uncategorized) parts.push('t.category IS NULL');
    return { where: `(${parts.join(' OR ')})`, params };
  }

  // Each way of matching gives a set of rowids from an index; the trigram index finds the texts.
  const sets = ['SELECT rowid FROM transaction_search WHERE transaction_search MATCH ?'];
  const params: unknown[] = [`"${search.text.replace(/"/g, '""')}"`];
  if (accounts.length > 0) {
    sets.push(`SELECT rowid FROM transactions WHERE household_id = ? AND account_id IN (${placeholders(accounts)})`);
    params.push(householdId, ...accounts);
  }
  if (categories.length > 0) {
    sets.push(`SELECT rowid FROM transactions WHERE household_id = ? AND hidden = 0 AND category IN (${placeholders(categories)})`);
    params.push(householdId, ...categories);
  }
  if (uncategorized) {
    sets.push('SELECT rowid FROM transactions WHERE household_id = ? AND hidden = 0 AND category IS NULL');
    params.push(householdId);
  }
  return { where: `t.rowid IN (${sets.join(' UNION ALL ')})`, params };
}

/** Split transactions with a part in `category` (null: a part without a category). */
function splitPartCondition(householdId: string, category: string | null): Condition {
  return {
    where: `t.rowid IN (SELECT x.rowid FROM transaction_splits s CROSS JOIN transactions x ON x.id = s.transaction_id
                         WHERE s.household_id = ? AND s.category ${category === null ? 'IS NULL' : '= ?'})`,
    params: category === null ? [householdId] : [householdId, category],
  };
}

/** The ledger's filtered set; hidden transactions are never in it. */
function ledgerFilter(db: Db, householdId: string, query: LedgerQuery): Filter {
  const base: Condition[] = [];
  if (query.accountId !== undefined) {
    const owned = db.prepare('SELECT 1 FROM accounts WHERE id = ? AND household_id = ?').get(query.accountId, householdId);
    if (!owned) throw new HttpError(404, 'Account not found.');
    // The account is the household's, and so are its transactions: the account's indexes serve.
    base.push({ where: 't.account_id = ? AND t.hidden = 0', params: [query.accountId] });
  } else {
    base.push({ where: 't.household_id = ? AND t.hidden = 0', params: [householdId] });
  }
  if (query.from !== undefined) base.push({ where: 't.date >= ?', params: [query.from] });
  if (query.to !== undefined) base.push({ where: 't.date <= ?', params: [query.to] });
  const text = query.search?.trim();
  const search = text ? searchOf(db, householdId, text) : undefined;
  if (search) base.push(searchCondition(householdId, search));

  let arms: [Condition, Condition] | undefined;
  if (query.uncategorized === true) {
    // Non-transfers with a part without a category: an unsplit transaction without a category
    // is a transfer only when paired; a split one likewise.
    base.push({ where: `NOT ${transferSql('t')}`, params: [] });
    arms = [{ where: 't.category IS NULL AND t.split_count = 0', params: [] }, splitPartCondition(householdId, null)];
  }
  if (query.category !== undefined) {
    const byCategory: [Condition, Condition] = [
      { where: 't.category = ? AND t.split_count = 0', params: [query.category] },
      splitPartCondition(householdId, query.category),
    ];
    // Both filters: the arms meet pairwise (an unsplit transaction cannot be in a split arm).
    arms = arms ? [and(arms[0], byCategory[0]), and(arms[1], byCategory[1])] : byCategory;
  }
  const household = query.accountId === undefined && query.uncategorized !== true;
  const wholeLedger = query.accountId === undefined && query.from === undefined && query.to === undefined;
  return {
    base: and(...base),
    arms,
    range: household && !search ? { from: query.from, to: query.to, category: query.category } : undefined,
    search: search ? { scanTable: isShort(search) && wholeLedger } : undefined,
  };
}

/** Each disjoint part of the filtered set as one condition. */
function partsOfFilter(filter: Filter): Condition[] {
  return filter.arms ? filter.arms.map((arm) => and(filter.base, arm)) : [filter.base];
}

interface GroupRow {
  category: string | null;
  categoryDetailed: string | null;
  split: number;
  paired: number;
  count: number;
  cents: number;
  inCents: number;
}

interface PartRow {
  category: string | null;
  paired: number;
  outflow: number;
  transactions: number;
  cents: number;
}

function toGroup(row: GroupRow): TransactionGroup {
  return {
    category: row.category,
    categoryDetailed: row.categoryDetailed,
    split: row.split === 1,
    paired: row.paired === 1,
    count: row.count,
    inCents: row.inCents,
    outCents: row.inCents - row.cents,
  };
}

/**
 * The transactions meeting `condition`, grouped by what the money rules look at (for one
 * account, the groups come in order from its summary index).
 */
function transactionGroups(db: Db, condition: Condition): TransactionGroup[] {
  const rows = db
    .prepare(
      `SELECT t.category, t.plaid_category_detailed AS categoryDetailed, t.split_count AS split, t.pair_id AS paired,
              COUNT(*) AS count, SUM(t.amount_cents) AS cents, SUM(MAX(t.amount_cents, 0)) AS inCents
         FROM transactions t WHERE ${condition.where}
        GROUP BY t.category, t.plaid_category_detailed, t.split_count, t.pair_id`,
    )
    .all(...condition.params) as Array<Omit<GroupRow, 'split' | 'paired'> & { split: number; paired: string | null }>;
  return rows.map((row) => toGroup({ ...row, split: row.split > 0 ? 1 : 0, paired: row.paired === null ? 0 : 1 }));
}

const monthOf = (day: string) => day.slice(0, 7);
const nextMonth = (month: string) => monthOf(addDays(`${month}-01`, 31));
const previousMonth = (month: string) => monthOf(addDays(`${month}-01`, -1));

/**
 * The household's transactions meeting `condition`, from `from` to `to` (either open) and, with
 * a category, its unsplit ones in it, grouped: whole months from the month totals, the days
 * before and after them from the transactions.
 */
function rangeGroups(db: Db, householdId: string, condition: Condition, range: NonNullable<Filter['range']>): TransactionGroup[] {
  const first = range.from === undefined ? null : range.from.endsWith('-01') ? monthOf(range.from) : nextMonth(monthOf(range.from));
  const last =
    range.to === undefined
      ? null
      : Number(range.to.slice(8)) === lastDayOfMonth(range.to)
        ? monthOf(range.to)
        : previousMonth(monthOf(range.to));
  if (first !== null && last !== null && first > last) return transactionGroups(db, condition);

  const bounds: string[] = [];
  const params: unknown[] = [householdId];
  if (range.category !== undefined) {
    bounds.push('category = ? AND split = 0');
    params.push(range.category);
  }
  if (first !== null) {
    bounds.push('month >= ?');
    params.push(first);
  }
  if (last !== null) {
    bounds.push('month <= ?');
    params.push(last);
  }
  const groups = (
    db
      .prepare(
        `SELECT NULLIF(category, '') AS category, NULLIF(detailed, '') AS categoryDetailed, split, paired,
                SUM(count) AS count, SUM(cents) AS cents, SUM(in_cents) AS inCents
           FROM ledger_month_totals WHERE household_id = ? ${bounds.map((bound) => `AND ${bound}`).join(' ')}
          GROUP BY category, detailed, split, paired`,
      )
      .all(...params) as GroupRow[]
  ).map(toGroup);
  if (first !== null) groups.push(...transactionGroups(db, and(condition, { where: 't.date < ?', params: [`${first}-01`] })));
  if (last !== null) {
    groups.push(...transactionGroups(db, and(condition, { where: 't.date >= ?', params: [`${nextMonth(last)}-01`] })));
  }
  return groups;
}

/** The parts of the split transactions meeting `condition`, grouped by what the money rules look at. */
function partGroups(db: Db, condition: Condition): PartGroup[] {
  return (
    db
      .prepare(
        `SELECT s.category, t.pair_id IS NOT NULL AS paired, t.amount_cents < 0 AS outflow,
                COUNT(DISTINCT t.id) AS transactions, SUM(s.amount_cents) AS cents
           FROM transactions t CROSS JOIN transaction_splits s ON s.transaction_id = t.id
          WHERE ${condition.where} AND t.split_count > 0
          GROUP BY 1, 2, 3`,
      )
      .all(...condition.params) as PartRow[]
  ).map((row) => ({
    category: row.category,
    paired: row.paired === 1,
    outflow: row.outflow === 1,
    transactions: row.transactions,
    cents: row.cents,
  }));
}

/**
 * A searched ledger without arms (found by the trigram index, or narrowed to an account or dates),
 * read in one pass: the matching rows are gathered once, and both the page (rowids of the rows in
 * order) and the groups of the summary are taken from them.
 */
function searchedPage(
  db: Db,
  filter: Filter,
  direction: 'ASC' | 'DESC',
  window: [number, number],
): { rowids: number[]; groups: TransactionGroup[] } {
  const rows = db
    .prepare(
      `WITH matched AS MATERIALIZED (
         SELECT t.rowid AS rowid, t.date AS date, t.id AS id, t.category AS category,
                t.plaid_category_detailed AS detailed, t.split_count > 0 AS split, t.pair_id IS NOT NULL AS paired,
                t.amount_cents AS cents
           FROM transactions t WHERE ${filter.base.where})
       SELECT NULL AS rowid, category, detailed AS categoryDetailed, split, paired, COUNT(*) AS count,
              SUM(cents) AS cents, SUM(MAX(cents, 0)) AS inCents
         FROM matched GROUP BY category, detailed, split, paired
       UNION ALL
       SELECT * FROM (SELECT rowid, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM matched
                       ORDER BY date ${direction}, id ${direction} LIMIT ? OFFSET ?)`,
    )
    .all(...filter.base.params, ...window) as Array<GroupRow & { rowid: number | null }>;
  const rowids: number[] = [];
  const groups: TransactionGroup[] = [];
  for (const row of rows) {
    if (row.rowid === null) groups.push(toGroup(row));
    else rowids.push(row.rowid);
  }
  return { rowids, groups };
}

/**
 * A short search over the whole ledger: the summary groups from one read of the table, then the
 * page. Short searches mostly match many rows: the page is then found in the first rows in date
 * order, and only when those hold too few matches is the whole table read again for it. No page
 * is looked for past the last match.
 */
function scannedPage(
  db: Db,
  householdId: string,
  filter: Filter,
  direction: 'ASC' | 'DESC',
  window: [number, number],
): { rowids: number[]; groups: TransactionGroup[] } {
  const { where, params } = filter.base;
  const groups = (
    db
      .prepare(
        `SELECT t.category, t.plaid_category_detailed AS categoryDetailed, t.split_count > 0 AS split,
                t.pair_id IS NOT NULL AS paired, COUNT(*) AS count, SUM(t.amount_cents) AS cents,
                SUM(MAX(t.amount_cents, 0)) AS inCents
           FROM transactions t NOT INDEXED WHERE ${where}
          GROUP BY 1, 2, 3, 4`,
      )
      .all(...params) as GroupRow[]
  ).map(toGroup);
  const [limit, offset] = window;
  const wanted = Math.min(limit, countOfGroups(groups) - offset);
  if (wanted <= 0) return { rowids: [], groups };
  const order = `ORDER BY t.date ${direction}, t.id ${direction}`;
  const walked = db
    .prepare(
      `SELECT t.rowid FROM (SELECT rowid AS rowid FROM transactions INDEXED BY transactions_ledger
                             WHERE household_id = ? AND hidden = 0 ORDER BY date ${direction}, id ${direction} LIMIT ?) w
         CROSS JOIN transactions t ON t.rowid = w.rowid
        WHERE ${where} ${order} LIMIT ? OFFSET ?`,
    )
    .pluck()
    .all(householdId, Math.max(PAGE_WALK_ROWS, (offset + limit) * 10), ...params, limit, offset) as number[];
  // The first rows in date order held the whole page: no later row can come before these.
  if (walked.length === wanted) return { rowids: walked, groups };
  const rowids = db
    .prepare(`SELECT t.rowid FROM transactions t NOT INDEXED WHERE ${where} ${order} LIMIT ? OFFSET ?`)
    .pluck()
    .all(...params, limit, offset) as number[];
  return { rowids, groups };
}

/** The rows of the given rowids, with their account, in the ledger's order. */
function rowsOf(db: Db, rowids: readonly number[], order: string): TransactionRow[] {
  if (rowids.length === 0) return [];
  return db.prepare(`${ROW_SQL} WHERE t.rowid IN (${rowids.map(() => '?').join(', ')}) ${order}`).all(...rowids) as TransactionRow[];
}

/** The number of transactions meeting `condition`, counted from the transactions (from an index). */
function countOf(db: Db, condition: Condition): number {
  return db.prepare(`SELECT COUNT(*) FROM transactions t WHERE ${condition.where}`).pluck().get(...condition.params) as number;
}

const countOfGroups = (groups: readonly TransactionGroup[]) => groups.reduce((sum, group) => sum + group.count, 0);

/**
 * The summary of the whole filtered set and its number of transactions. The month totals are kept
 * by triggers: where they serve the summary, the number is counted from the transactions.
 */
function ledgerSummary(db: Db, householdId: string, filter: Filter): { summary: LedgerSummary; total: number } {
  if (filter.arms) {
    const [unsplit, split] = partsOfFilter(filter) as [Condition, Condition];
    const unsplitGroups = filter.range ? rangeGroups(db, householdId, unsplit, filter.range) : transactionGroups(db, unsplit);
    const splitGroups = transactionGroups(db, split);
    const summary = summarize([...unsplitGroups, ...splitGroups], partGroups(db, split));
    return { summary, total: filter.range ? countOf(db, unsplit) + countOfGroups(splitGroups) : summary.count };
  }
  const groups = filter.range ? rangeGroups(db, householdId, filter.base, filter.range) : transactionGroups(db, filter.base);
  const summary = summarize(groups, groups.some((group) => group.split) ? partGroups(db, filter.base) : []);
  return { summary, total: filter.range ? countOf(db, filter.base) : summary.count };
}

/** One page of the household's ledger with the summary of the whole filtered set. */
export function listTransactions(db: Db, householdId: string, query: LedgerQuery): LedgerPage {
  const filter = ledgerFilter(db, householdId, query);
  const page = query.page ?? 1;
  const direction = query.sort === 'date_asc' ? 'ASC' : 'DESC';
  const order = `ORDER BY t.date ${direction}, t.id ${direction}`;
  const window: [number, number] = [PAGE_SIZE, (page - 1) * PAGE_SIZE];
  let rows: TransactionRow[];
  let summed: { summary: LedgerSummary; total: number } | undefined;
  if (filter.search && !filter.arms) {
    const searched = filter.search.scanTable
      ? scannedPage(db, householdId, filter, direction, window)
      : searchedPage(db, filter, direction, window);
    rows = rowsOf(db, searched.rowids, order);
    const { groups } = searched;
    const summary = summarize(groups, groups.some((group) => group.split) ? partGroups(db, filter.base) : []);
    summed = { summary, total: summary.count };
  } else if (filter.arms) {
    // Each arm comes in date order from an index of its own; the two are merged.
    const [first, second] = partsOfFilter(filter) as [Condition, Condition];
    const rowids = db
      .prepare(
        `SELECT t.rowid, t.date, t.id FROM transactions t WHERE ${first.where}
         UNION ALL
         SELECT t.rowid, t.date, t.id FROM transactions t WHERE ${second.where}
         ORDER BY 2 ${direction}, 3 ${direction} LIMIT ? OFFSET ?`,
      )
      .pluck()
      .all(...first.params, ...second.params, ...window) as number[];
    rows = rowsOf(db, rowids, order);
  } else {
    rows = db
      .prepare(`${ROW_SQL} WHERE ${filter.base.where} ${order} LIMIT ? OFFSET ?`)
      .all(...filter.base.params, ...window) as TransactionRow[];
  }
  const splits = splitsOf(
    db,
    rows.filter((row) => row.split_count > 0).map((row) => row.id),
  );
  const { summary, total } = summed ?? ledgerSummary(db, householdId, filter);
  return {
    rows: rows.map((row) => toTransaction(row, splits.get(row.id) ?? [])),
    total,
    page,
    pageSize: PAGE_SIZE,
    summary,
  };
}

function parseJson<T>(text: string | null): T | null {
  if (text === null) return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

/** The transaction `id` of the household with every detail, or a 404. Hidden ones are found too. */
export function getTransaction(db: Db, householdId: string, id: string): TransactionDetail {
  const row = db.prepare(`${ROW_SQL} WHERE t.id = ? AND t.household_id = ?`).get(id, householdId) as TransactionRow | undefined;
  if (!row) throw new HttpError(404, 'Transaction not found.');
  const other =
    row.pair_id === null
      ? undefined
      : (db
          .prepare(
            `SELECT a.name AS accountName, t.date, t.amount_cents AS amountCents
               FROM transactions t JOIN accounts a ON a.id = t.account_id
              WHERE t.pair_id = ? AND t.id <> ? AND t.household_id = ?
              LIMIT 1`,
          )
          .get(row.pair_id, row.id, householdId) as TransactionDetail['pairedWith'] | undefined);
  return {
    ...toTransaction(row, splitsOf(db, [row.id]).get(row.id) ?? []),
    authorizedDate: row.authorized_date,
    authorizedDatetime: row.authorized_datetime,
    paymentChannel: row.payment_channel,
    website: row.website,
    location: parseJson<Location>(row.location),
    counterparties: parseJson<Counterparty[]>(row.counterparties) ?? [],
    originalDescription: row.original_description,
    note: row.note,
    hidden: row.hidden === 1,
    pairId: row.pair_id,
    pairedWith: other ?? null,
  };
}

export interface TransactionPatch {
  /** The household's own category; null goes back to the rule's or the bank's. */
  userCategory?: string | null;
  hidden?: boolean;
  note?: string | null;
}

/** Longest note kept on a transaction. */
export const NOTE_MAX = 2000;

/** Changes what the household sets on a transaction; answers the updated transaction. */
export function updateTransaction(db: Db, householdId: string, id: string, patch: TransactionPatch, now: number): TransactionDetail {
  db.transaction(() => {
    const found = db.prepare('SELECT 1 FROM transactions WHERE id = ? AND household_id = ?').get(id, householdId);
    if (!found) throw new HttpError(404, 'Transaction not found.');
    if (patch.userCategory !== undefined) {
      const category = patch.userCategory === null ? null : chosenCategory(db, householdId, patch.userCategory);
      if (category !== null) rememberCategory(db, householdId, category, now);
      db.prepare('UPDATE transactions SET user_category = ? WHERE id = ?').run(category, id);
    }
    if (patch.hidden !== undefined) {
      db.prepare('UPDATE transactions SET hidden = ? WHERE id = ?').run(patch.hidden ? 1 : 0, id);
    }
    if (patch.note !== undefined) {
      const note = freeText(patch.note ?? '', { label: 'Notes', max: NOTE_MAX, multiline: true });
      db.prepare('UPDATE transactions SET note = ? WHERE id = ?').run(note === '' ? null : note, id);
    }
  })();
  return getTransaction(db, householdId, id);
}

/**
 * The row ids of the whole filtered set in the query's order (its page ignored): what an export
 * reads, a batch at a time.
 */
export function ledgerOrder(db: Db, householdId: string, query: LedgerQuery): number[] {
  const filter = ledgerFilter(db, householdId, query);
  const direction = query.sort === 'date_asc' ? 'ASC' : 'DESC';
  const parts = partsOfFilter(filter);
  const union = parts.map((part) => `SELECT t.rowid, t.date, t.id FROM transactions t WHERE ${part.where}`).join(' UNION ALL ');
  return db
    .prepare(`${union} ORDER BY 2 ${direction}, 3 ${direction}`)
    .pluck()
    .all(...parts.flatMap((part) => part.params)) as number[];
}
