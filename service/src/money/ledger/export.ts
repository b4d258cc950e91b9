import type { Db } from '../../platform/db.js';
import { categoryLabel } from './money-rules.js';
import { ledgerBatch, type ExportedTransaction, type LedgerQuery } from './transactions.js';

/** Transactions read from the database per batch of an export. */
export const EXPORT_BATCH = 1000;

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
  const safe = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value;
  return /[",\r\n]|^\s|\s$/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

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

/** A transaction as one CSV line (without its line break). Numbers and flags are the service's own and go as they are. */
export function csvLine(t: ExportedTransaction): string {
  const account = t.accountMask ? `${t.accountName} ···${t.accountMask}` : t.accountName;
  const splits = t.splits.map((part) => `${categoryLabel(part.category)}: ${decimalAmount(part.amountCents)}`).join('; ');
  return [
    t.date,
    csvText(t.name),
    csvText(t.merchantName),
    decimalAmount(t.amountCents),
    csvText(t.splits.length > 0 ? 'Split' : categoryLabel(t.category)),
    csvText(account),
    csvText(t.institutionName),
    t.pending ? 'Yes' : 'No',
    t.paired ? 'Yes' : 'No',
    csvText(splits === '' ? null : splits),
    csvText(t.note),
    csvText(t.id),
  ].join(',');
}

/** Every transaction of the filtered set, in the query's order, a batch at a time. */
function* batches(db: Db, householdId: string, query: LedgerQuery): Generator<ExportedTransaction[]> {
  let after: { date: string; id: string } | null = null;
  for (;;) {
    const batch = ledgerBatch(db, householdId, query, after, EXPORT_BATCH);
    if (batch.length > 0) yield batch;
    if (batch.length < EXPORT_BATCH) return;
    const last = batch[batch.length - 1]!;
    after = { date: last.date, id: last.id };
  }
}

/**
 * The export file's text, a chunk (one batch of rows) at a time, so that the whole file is never
 * held in memory. CSV starts with a byte-order mark (spreadsheets then read it as UTF-8) and a
 * header line and ends every line with CRLF; JSON is one array of transactions.
 */
export async function* exportChunks(db: Db, householdId: string, query: LedgerQuery, format: ExportFormat): AsyncGenerator<string> {
  if (format === 'csv') {
    yield `\uFEFF${CSV_COLUMNS.join(',')}\r\n`;
    for (const batch of batches(db, householdId, query)) {
      yield `${batch.map(csvLine).join('\r\n')}\r\n`;
      // Lets other requests in between two batches.
      await new Promise((resolve) => setImmediate(resolve));
    }
    return;
  }
  let first = true;
  yield '[';
  for (const batch of batches(db, householdId, query)) {
    yield `${first ? '' : ','}\n${batch.map((t) => JSON.stringify(t)).join(',\n')}`;
    first = false;
    await new Promise((resolve) => setImmediate(resolve));
  }
  yield '\n]\n';
}

/** The download's file name for the query's date range. */
export function exportFileName(query: LedgerQuery, format: ExportFormat): string {
  const range =
    query.from && query.to ? `-${query.from}-to-${query.to}` : query.from ? `-since-${query.from}` : query.to ? `-through-${query.to}` : '';
  return `fenmor-transactions${range}.${format}`;
}
