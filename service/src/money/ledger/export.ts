import type { Db } from '../../platform/db.js';
import { categoryLabel } from './money-rules.js';
import { ledgerOrder, MANUAL_INSTITUTION, type LedgerQuery, type SplitPart, type Transaction } from './transactions.js';

/**
 * Transactions read from the database per batch of an export. A batch is what an export holds
 * while the garbage collector runs; small batches keep that, and so the heap it grows to, small
 * (1,000 let it grow by several megabytes over a long export).
 */
export const EXPORT_BATCH = 250;

export type ExportFormat = 'csv' | 'json';

/** Cents as a plain decimal number of dollars: -1234 gives "-12.34". */
export function decimalAmount(cents: number): string {
  const sign = cents < 0 ? '-' : '';
  const abs = Math.abs(cents);
  return `${sign}${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`;
}

/**
 * One text cell of a CSV row (RFC 4180): quoted when it holds a comma, a quote, a line break or
 * leading or trailing space, quotes doubled. A text that a spreadsheet would run as a formula
 * (it starts with =, +, -, @, a tab or a carriage return) gets a leading apostrophe first, so
 * that it is shown as text.
 */
export function csvText(value: string | null): string {
  if (value === null) return '';
  // Most texts need nothing: one test decides.
  if (!NEEDS_CARE.test(value)) return value;
  const safe = FORMULA_START.test(value) ? `'${value}` : value;
  return /[",\r\n]|^\s|\s$/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

const NEEDS_CARE = /[",\r\n]|^[\s=+\-@]|\s$/;
const FORMULA_START = /^[=+\-@\t\r]/;

export const CSV_COLUMNS = [
  'Date',
  'Name',
  'Merchant',
  'Amount',
  'Category',
  'Account',
  'Institution',
  'Pending',
  'Transfer',
  'Splits',
  'Note',
  'Id',
] as const;

/** Labels of the categories met so far; an export meets few. */
const labels = new Map<string | null, string>();
function labelOf(category: string | null): string {
  let label = labels.get(category);
  if (label === undefined) {
    label = csvText(categoryLabel(category));
    if (labels.size < 1000) labels.set(category, label);
  }
  return label;
}

/** A transaction as one CSV line (without its line break). Numbers and flags are the service's own and go as they are. */
export function csvLine(t: ExportedTransaction): string {
  const account = t.accountMask ? `${t.accountName} ···${t.accountMask}` : t.accountName;
  const splits = t.splits.map((part) => `${categoryLabel(part.category)}: ${decimalAmount(part.amountCents)}`).join('; ');
  return (
    `${t.date},${csvText(t.name)},${csvText(t.merchantName)},${decimalAmount(t.amountCents)},` +
    `${t.splits.length > 0 ? 'Split' : labelOf(t.category)},${csvText(account)},${csvText(t.institutionName)},` +
    `${t.pending ? 'Yes' : 'No'},${t.paired ? 'Yes' : 'No'},${splits === '' ? '' : csvText(splits)},${csvText(t.note)},${csvText(t.id)}`
  );
}

/** A transaction of an export: the list fields and the household's note. */
export interface ExportedTransaction extends Transaction {
  note: string | null;
}

interface ExportRow {
  rowid: number;
  id: string;
  date: string;
  name: string;
  merchantName: string | null;
  amountCents: number;
  pending: number;
  accountId: string;
  category: string | null;
  userCategory: string | null;
  categoryDetailed: string | null;
  logoUrl: string | null;
  merchantKey: string | null;
  splitCount: number;
  origin: 'PLAID' | 'MANUAL';
  pairId: string | null;
  note: string | null;
}

interface AccountFacts {
  accountName: string;
  accountMask: string | null;
  accountType: string;
  institutionName: string;
}

/**
 * The transactions of `order` (row ids), a batch at a time. A batch is read by row id alone
 * (no join, no sort: the accounts are looked up from memory, the order is `order`'s), which
 * keeps the cost of a row close to a plain scan.
 */
function* batches(db: Db, householdId: string, order: readonly number[]): Generator<ExportedTransaction[]> {
  const accounts = new Map(
    (
      db
        .prepare(
          `SELECT a.id, a.name AS accountName, a.mask AS accountMask, a.type AS accountType,
                  COALESCE(i.institution_name, '${MANUAL_INSTITUTION}') AS institutionName
             FROM accounts a LEFT JOIN plaid_items i ON i.id = a.item_id WHERE a.household_id = ?`,
        )
        .all(householdId) as Array<AccountFacts & { id: string }>
    ).map(({ id, ...facts }) => [id, facts]),
  );
  const rows = db.prepare(
    `SELECT rowid, id, date, name, merchant_name AS merchantName, amount_cents AS amountCents, pending,
            account_id AS accountId, category, user_category AS userCategory,
            plaid_category_detailed AS categoryDetailed, logo_url AS logoUrl, merchant_key AS merchantKey,
            split_count AS splitCount, origin, pair_id AS pairId, note
       FROM transactions WHERE rowid IN (SELECT value FROM json_each(?)) AND +household_id = ?`,
  );
  const parts = db.prepare(
    `SELECT transaction_id AS id, category, amount_cents AS amountCents FROM transaction_splits
      WHERE transaction_id IN (SELECT value FROM json_each(?)) ORDER BY transaction_id, position`,
  );
  for (let at = 0; at < order.length; at += EXPORT_BATCH) {
    const ids = order.slice(at, at + EXPORT_BATCH);
    const found = new Map((rows.all(JSON.stringify(ids), householdId) as ExportRow[]).map((row) => [row.rowid, row]));
    const split = [...found.values()].filter((row) => row.splitCount > 0).map((row) => row.id);
    const splits = new Map<string, SplitPart[]>();
    if (split.length > 0) {
      for (const { id, ...part } of parts.all(JSON.stringify(split)) as Array<SplitPart & { id: string }>) {
        splits.set(id, [...(splits.get(id) ?? []), part]);
      }
    }
    const batch: ExportedTransaction[] = [];
    for (const rowid of ids) {
      const row = found.get(rowid);
      const account = row && accounts.get(row.accountId);
      // Gone since the set was chosen (deleted, or its account removed): left out.
      if (!row || !account) continue;
      batch.push({
        id: row.id,
        date: row.date,
        name: row.name,
        merchantName: row.merchantName,
        amountCents: row.amountCents,
        pending: row.pending === 1,
        accountId: row.accountId,
        ...account,
        category: row.category,
        userCategory: row.userCategory,
        categoryDetailed: row.categoryDetailed,
        logoUrl: row.logoUrl,
        merchantKey: row.merchantKey,
        splits: splits.get(row.id) ?? [],
        origin: row.origin,
        paired: row.pairId !== null,
        note: row.note,
      });
    }
    if (batch.length > 0) yield batch;
  }
}

/** Lets other requests in between two batches. */
const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

async function* chunksOf(db: Db, householdId: string, order: readonly number[], format: ExportFormat): AsyncGenerator<string> {
  if (format === 'csv') {
    yield `\uFEFF${CSV_COLUMNS.join(',')}\r\n`;
    for (const batch of batches(db, householdId, order)) {
      yield `${batch.map(csvLine).join('\r\n')}\r\n`;
      await nextTurn();
    }
    return;
  }
  let first = true;
  yield '[';
  for (const batch of batches(db, householdId, order)) {
    yield `${first ? '' : ','}\n${batch.map((t) => JSON.stringify(t)).join(',\n')}`;
    first = false;
    await nextTurn();
  }
  yield '\n]\n';
}

/**
 * The export file's text, a chunk (one batch of rows) at a time, so that the whole file is never
 * held in memory: the filtered set's row ids are read at once in its order (a few bytes a
 * transaction; an unknown account is refused here, before any chunk), the rows a batch at a time.
 * CSV starts with a byte-order mark (spreadsheets then read it as UTF-8) and a header line and
 * ends every line with CRLF; JSON is one array of transactions.
 */
export function exportChunks(db: Db, householdId: string, query: LedgerQuery, format: ExportFormat): AsyncGenerator<string> {
  return chunksOf(db, householdId, ledgerOrder(db, householdId, query), format);
}

/** The download's file name for the query's date range. */
export function exportFileName(query: LedgerQuery, format: ExportFormat): string {
  const range =
    query.from && query.to ? `-${query.from}-to-${query.to}` : query.from ? `-since-${query.from}` : query.to ? `-through-${query.to}` : '';
  return `fenmor-transactions${range}.${format}`;
}
