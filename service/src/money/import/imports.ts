import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { merchantKeyOf } from '../../demo/transaction-generator.js';
import { requireRegister } from '../manual/register.js';
import { refreshManualBalance } from '../manual/values.js';
import { csvSample, guessDelimiter, guessMapping, mappingFault, type CsvMapping } from './csv.js';
import { decodeFile, NotAStatement, readStatement, type RowProblem, type StatementFormat, type StatementRow } from './statement.js';

/** The largest file accepted. */
export const MAX_FILE_BYTES = 10 * 1024 * 1024;
/** A hand-entered transaction this many days either side of a row, with its amount, is offered as a match. */
export const MATCH_DAYS = 3;
/** Problems listed in a preview (the count covers them all). */
export const PROBLEMS_LISTED = 200;
/** New rows shown in a preview. */
export const SAMPLE_ROWS = 5;

export interface ImportFile {
  fileName: string;
  bytes: Buffer;
  mapping?: CsvMapping | null;
  /** The separator a CSV without a mapping is read with (else the account's last one, else a guess). */
  delimiter?: CsvMapping['delimiter'] | null;
}

/** A row read from the file and what it is to the account: new, a match, or already there. */
export interface ClassifiedRow extends StatementRow {
  key: string;
  status: 'new' | 'matched' | 'duplicate';
  /** For a match: the hand-entered transaction. */
  match: { id: string; date: string; name: string } | null;
}

export interface Classified {
  format: StatementFormat;
  rows: ClassifiedRow[];
  problems: RowProblem[];
  csv: { delimiter: CsvMapping['delimiter']; sample: string[][]; mapping: CsvMapping | null } | null;
}

/**
 * A row's identity in the account: the bank's FITID where the file has one; otherwise the day,
 * the amount and the row's occurrence number among the file's rows of that day and amount, so
 * the same file read again gives the same keys and two real identical purchases keep two.
 */
export function importKeys(rows: readonly StatementRow[]): string[] {
  const seen = new Map<string, number>();
  return rows.map((row) => {
    if (row.fitId !== null) return `fitid:${row.fitId}`;
    const base = `${row.date}:${row.amountCents}`;
    const occurrence = (seen.get(base) ?? 0) + 1;
    seen.set(base, occurrence);
    return `row:${base}:${occurrence}`;
  });
}

export function savedMapping(db: Db, accountId: string): CsvMapping | null {
  const text = db.prepare('SELECT mapping FROM import_mappings WHERE account_id = ?').pluck().get(accountId) as string | undefined;
  return text === undefined ? null : (JSON.parse(text) as CsvMapping);
}

/**
 * Reads the file and sorts its rows against the account: a row whose identity the account already
 * holds is a duplicate (so is a second row of one FITID); else a hand-entered transaction of the
 * same amount within three days that no import has claimed is its match (the closest day first,
 * each used once); else it is new. A CSV without a mapping gives its first lines and the mapping
 * to offer (the account's last one when it fits, else one read from the header) and no rows.
 */
export function classify(db: Db, accountId: string, file: ImportFile): Classified {
  if (file.bytes.length > MAX_FILE_BYTES) throw tooLarge();
  const text = decodeFile(file.bytes);
  let csv: Classified['csv'] = null;
  const statement = readStatement(text, { fileName: file.fileName, mapping: file.mapping ?? null });
  if (statement.format === 'CSV') {
    const saved = savedMapping(db, accountId);
    const delimiter = file.mapping?.delimiter ?? file.delimiter ?? saved?.delimiter ?? guessDelimiter(text);
    const sample = csvSample(text, delimiter);
    const width = Math.max(...sample.map((cells) => cells.length));
    const fits = (mapping: CsvMapping | null) =>
      mapping !== null &&
      mapping.delimiter === delimiter &&
      Math.max(mapping.date, mapping.description, mapping.amount ?? -1, mapping.debit ?? -1, mapping.credit ?? -1, mapping.category ?? -1, mapping.note ?? -1) < width;
    const offered = file.mapping ?? (fits(saved) ? saved : guessMapping(sample, delimiter));
    csv = { delimiter, sample, mapping: offered };
    if (file.mapping) {
      const fault = mappingFault(file.mapping);
      if (fault) throw new HttpError(400, fault);
    }
  } else if (statement.rows.length === 0 && statement.problems.length === 0) {
    throw new NotAStatement('it holds no transactions');
  }

  const keys = importKeys(statement.rows);
  // The account's identities in one read of its key index rather than one lookup per row; the
  // file's own keys join them as the rows are sorted, so a second row of one FITID is a duplicate.
  const held = new Set(
    db.prepare('SELECT import_key FROM transactions WHERE account_id = ? AND import_key IS NOT NULL').pluck().all(accountId) as string[],
  );
  const rows = statement.rows.map((row, index): ClassifiedRow => {
    const key = keys[index]!;
    const duplicate = held.has(key);
    held.add(key);
    return Object.assign(row, { key, status: duplicate ? ('duplicate' as const) : ('new' as const), match: null });
  });
  offerMatches(db, accountId, rows);
  return { format: statement.format, rows, problems: statement.problems, csv };
}

/** Marks new rows that a hand-entered transaction matches. */
function offerMatches(db: Db, accountId: string, rows: ClassifiedRow[]): void {
  const fresh = rows.filter((row) => row.status === 'new');
  if (fresh.length === 0) return;
  const dates = fresh.map((row) => row.date).sort();
  const candidates = db
    .prepare(
      `SELECT id, date, name, amount_cents AS amountCents FROM transactions
        WHERE account_id = ? AND hidden IN (0, 1) AND date BETWEEN ? AND ? AND origin = 'MANUAL' AND import_key IS NULL`,
    )
    .all(accountId, addDays(dates[0]!, -MATCH_DAYS), addDays(dates.at(-1)!, MATCH_DAYS)) as Array<{
    id: string;
    date: string;
    name: string;
    amountCents: number;
  }>;
  if (candidates.length === 0) return;
  const byAmount = new Map<number, typeof candidates>();
  for (const candidate of candidates) {
    const list = byAmount.get(candidate.amountCents) ?? [];
    list.push(candidate);
    byAmount.set(candidate.amountCents, list);
  }
  const distance = (a: string, b: string) => Math.abs(Date.parse(a) - Date.parse(b)) / 86_400_000;
  for (const row of fresh) {
    const list = byAmount.get(row.amountCents);
    if (!list || list.length === 0) continue;
    let best = -1;
    for (let i = 0; i < list.length; i++) {
      const days = distance(list[i]!.date, row.date);
      if (days <= MATCH_DAYS && (best < 0 || days < distance(list[best]!.date, row.date))) best = i;
    }
    if (best < 0) continue;
    const [found] = list.splice(best, 1);
    row.status = 'matched';
    row.match = { id: found!.id, date: found!.date, name: found!.name };
  }
}

export function tooLarge(): HttpError {
  return new HttpError(413, `This file is larger than ${MAX_FILE_BYTES / 1024 / 1024} MB. Download a shorter date range from your bank and import it in parts.`, 'FILE_TOO_LARGE');
}

export interface PreviewAnswer {
  format: StatementFormat;
  /** False for a CSV whose columns are still to be chosen. */
  ready: boolean;
  csv: Classified['csv'];
  newCount: number;
  matchedCount: number;
  duplicateCount: number;
  firstDate: string | null;
  lastDate: string | null;
  problemCount: number;
  problems: RowProblem[];
  matches: Array<{ line: number; date: string; name: string; amountCents: number; transactionId: string; transactionDate: string; transactionName: string }>;
  sample: Array<{ line: number; date: string; name: string; amountCents: number }>;
}

export function previewOf(classified: Classified, mappingGiven: boolean): PreviewAnswer {
  const { rows } = classified;
  const count = (status: ClassifiedRow['status']) => rows.filter((row) => row.status === status).length;
  const dates = rows.map((row) => row.date).sort();
  return {
    format: classified.format,
    ready: classified.format !== 'CSV' || mappingGiven,
    csv: classified.csv,
    newCount: count('new'),
    matchedCount: count('matched'),
    duplicateCount: count('duplicate'),
    firstDate: dates[0] ?? null,
    lastDate: dates.at(-1) ?? null,
    problemCount: classified.problems.length,
    problems: classified.problems.slice(0, PROBLEMS_LISTED),
    matches: rows
      .filter((row) => row.match !== null)
      .map((row) => ({
        line: row.line,
        date: row.date,
        name: row.name,
        amountCents: row.amountCents,
        transactionId: row.match!.id,
        transactionDate: row.match!.date,
        transactionName: row.match!.name,
      })),
    sample: rows
      .filter((row) => row.status === 'new')
      .slice(0, SAMPLE_ROWS)
      .map(({ line, date, name, amountCents }) => ({ line, date, name, amountCents })),
  };
}

export interface ImportResult {
  importId: string | null;
  addedCount: number;
  matchedCount: number;
  duplicateCount: number;
}

/**
 * Imports the file into the account as one database transaction: new rows are added (through
 * the household's merchant rules), matched hand-entered transactions take their row's identity
 * (unless the row's line is in `separate`: the person said they differ, so the row is added),
 * duplicates are passed over. A CSV's mapping is remembered for the account. Nothing is written
 * when anything fails.
 */
export function importFile(
  db: Db,
  scope: { householdId: string; accountId: string; userId: string },
  file: ImportFile & { separate?: readonly number[] },
  now: number,
): ImportResult {
  const { householdId, accountId } = scope;
  return db.transaction((): ImportResult => {
    requireRegister(db, householdId, accountId);
    const classified = classify(db, accountId, file);
    if (classified.format === 'CSV' && !file.mapping) throw new HttpError(400, 'Choose which column holds what before importing.');
    const separate = new Set(file.separate ?? []);
    const added = classified.rows.filter((row) => row.status === 'new' || (row.status === 'matched' && separate.has(row.line)));
    const matched = classified.rows.filter((row) => row.status === 'matched' && !separate.has(row.line));
    const duplicateCount = classified.rows.length - added.length - matched.length;
    const at = new Date(now).toISOString();
    if (file.mapping) {
      db.prepare(
        `INSERT INTO import_mappings (account_id, mapping, updated_at) VALUES (?, ?, ?)
         ON CONFLICT (account_id) DO UPDATE SET mapping = excluded.mapping, updated_at = excluded.updated_at`,
      ).run(accountId, JSON.stringify(file.mapping), at);
    }
    if (added.length === 0 && matched.length === 0) return { importId: null, addedCount: 0, matchedCount: 0, duplicateCount };

    const importId = randomUUID();
    const dates = [...added, ...matched].map((row) => row.date).sort();
    db.prepare(
      `INSERT INTO transaction_imports (id, household_id, account_id, format, file_name, added_count, matched_count,
                                        duplicate_count, first_date, last_date, created_by, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(importId, householdId, accountId, classified.format, file.fileName, added.length, matched.length, duplicateCount, dates[0], dates.at(-1), scope.userId, at);
    // The household's merchant rules read once; a file repeats its merchants many times.
    const rules = new Map(
      (db.prepare('SELECT merchant_key, category FROM rules WHERE household_id = ?').raw().all(householdId) as Array<[string, string]>),
    );
    const insert = db.prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key,
                                 original_description, user_category, note, rule_category, import_id, import_key, created_at)
       VALUES (?, ?, ?, 'MANUAL', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    for (const row of added) {
      const merchantKey = merchantKeyOf(row.name);
      insert.run(
        randomUUID(), householdId, accountId, row.date, row.amountCents, row.name, row.name, merchantKey,
        row.name, row.category, row.note, merchantKey === null ? null : (rules.get(merchantKey) ?? null), importId, row.key, at,
      );
    }
    const adopt = db.prepare('UPDATE transactions SET import_key = ? WHERE id = ? AND import_key IS NULL');
    const remember = db.prepare('INSERT INTO transaction_import_matches (import_id, transaction_id) VALUES (?, ?)');
    for (const row of matched) {
      adopt.run(row.key, row.match!.id);
      remember.run(importId, row.match!.id);
    }
    refreshManualBalance(db, accountId);
    return { importId, addedCount: added.length, matchedCount: matched.length, duplicateCount };
  })();
}

export interface LastImport {
  id: string;
  fileName: string;
  format: StatementFormat;
  addedCount: number;
  matchedCount: number;
  firstDate: string | null;
  lastDate: string | null;
  createdAt: string;
}

export function lastImport(db: Db, accountId: string): LastImport | null {
  return (
    (db
      .prepare(
        `SELECT id, file_name AS fileName, format, added_count AS addedCount, matched_count AS matchedCount,
                first_date AS firstDate, last_date AS lastDate, created_at AS createdAt
           FROM transaction_imports WHERE account_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1`,
      )
      .get(accountId) as LastImport | undefined) ?? null
  );
}

/**
 * Undoes the account's last import: removes exactly the rows it added (a transfer they were half
 * of is a transfer no longer) and gives the hand-entered transactions it matched back their own
 * standing. Returns how many rows it removed.
 */
export function undoLastImport(db: Db, householdId: string, accountId: string): number {
  return db.transaction(() => {
    requireRegister(db, householdId, accountId);
    const last = lastImport(db, accountId);
    if (!last) throw new HttpError(404, 'There is no import to undo.');
    db.prepare(
      `UPDATE transactions SET pair_id = NULL
        WHERE pair_id IN (SELECT pair_id FROM transactions WHERE import_id = ? AND pair_id IS NOT NULL) AND import_id IS NOT ?`,
    ).run(last.id, last.id);
    db.prepare(
      'UPDATE transactions SET import_key = NULL WHERE id IN (SELECT transaction_id FROM transaction_import_matches WHERE import_id = ?)',
    ).run(last.id);
    const removed = db.prepare('DELETE FROM transactions WHERE import_id = ?').run(last.id).changes;
    db.prepare('DELETE FROM transaction_imports WHERE id = ?').run(last.id);
    refreshManualBalance(db, accountId);
    return removed;
  })();
}
