import type { InfoRecord, Options } from 'csv-parse';
import { parse, type CsvError } from 'csv-parse/sync';
import { cleanText, parseAmount, parseDate, type DateOrder } from './amounts.js';
import { NotAStatement, type RowProblem, type StatementRow } from './statement.js';

/**
 * A CSV's columns, by index from 0: the date, the description, and either one signed amount or
 * separate debit (money out) and credit (money in) columns; optionally a category and a note.
 */
export interface CsvMapping {
  delimiter: ',' | ';' | '\t';
  header: boolean;
  dateOrder: DateOrder;
  date: number;
  description: number;
  amount: number | null;
  debit: number | null;
  credit: number | null;
  category: number | null;
  note: number | null;
}

/** Lines shown to choose the mapping. */
export const SAMPLE_LINES = 6;

interface CsvRecord {
  line: number;
  cells: string[];
}

/** Parses the file's records with csv-parse; a record it cannot read is kept as a problem. */
function records(text: string, delimiter: string, problems: RowProblem[], limit?: number): CsvRecord[] {
  // Each record becomes its cells and line as it is read, so no second list of the file is built
  // (the parser's types expect cells back; it passes on whatever it is given).
  const recordOf = (cells: string[], context: InfoRecord): CsvRecord | null =>
    cells.every((cell) => cell === '') ? null : { line: context.lines, cells };
  return parse(text, {
    delimiter,
    bom: true,
    relax_column_count: true,
    skip_empty_lines: true,
    skip_records_with_error: true,
    trim: true,
    ...(limit ? { to: limit } : {}),
    on_record: recordOf as unknown as Options['on_record'],
    on_skip: (error: CsvError | undefined) => {
      if (error) problems.push({ line: (error as CsvError & { lines?: number }).lines ?? 0, reason: csvReason(error) });
    },
  }) as unknown as CsvRecord[];
}

function csvReason(error: CsvError): string {
  switch (error.code) {
    case 'CSV_QUOTE_NOT_CLOSED':
      return 'has a quote that is never closed';
    case 'CSV_INVALID_CLOSING_QUOTE':
    case 'CSV_NON_TRIMABLE_CHAR_AFTER_CLOSING_QUOTE':
      return 'has text after a closing quote';
    default:
      return "can't be read as a row of columns";
  }
}

/** The delimiter the first line uses most, outside quotes. */
export function guessDelimiter(text: string): CsvMapping['delimiter'] {
  const first = (text.replace(/^\uFEFF/, '').split(/\r?\n/, 1)[0] ?? '').replace(/"[^"]*"/g, '');
  const counts = ([',', ';', '\t'] as const).map((mark) => ({ mark, n: first.split(mark).length - 1 }));
  counts.sort((a, b) => b.n - a.n);
  return counts[0]!.n > 0 ? counts[0]!.mark : ',';
}

/** The first lines of the file as cells, to choose a mapping from. */
export function csvSample(text: string, delimiter: CsvMapping['delimiter']): string[][] {
  const sample = records(text, delimiter, [], SAMPLE_LINES).map((record) => record.cells.map((cell) => cleanText(cell, 80)));
  const hasDates = sample.some((cells) => cells.some((cell) => 'date' in parseDate(cell, 'MDY') || 'date' in parseDate(cell, 'DMY')));
  if (sample.length === 0 || sample.every((cells) => cells.length < 2) || !hasDates) {
    throw new NotAStatement('it has no columns of dates and amounts');
  }
  return sample;
}

const HEADER_WORDS: Array<[keyof CsvMapping, RegExp]> = [
  ['date', /^(posted |posting |transaction |trans\.? )?date$|^date (posted|of transaction)$/i],
  ['description', /^(description|payee|name|details|merchant|transaction|narrative)$/i],
  ['amount', /^(amount|amount \(usd\)|value|transaction amount)$/i],
  ['debit', /^(debit|debits|withdrawal|withdrawals|money out|paid out|outflow)( amount)?$/i],
  ['credit', /^(credit|credits|deposit|deposits|money in|paid in|inflow)( amount)?$/i],
  ['category', /^category$/i],
  ['note', /^(note|notes|memo|reference)$/i],
];

/** A mapping read from the header row's names, or null when they say too little. */
export function guessMapping(sample: string[][], delimiter: CsvMapping['delimiter']): CsvMapping | null {
  const header = sample[0] ?? [];
  const mapping: CsvMapping = { delimiter, header: true, dateOrder: 'MDY', date: -1, description: -1, amount: null, debit: null, credit: null, category: null, note: null };
  header.forEach((name, index) => {
    const found = HEADER_WORDS.find(([, pattern]) => pattern.test(name.trim()));
    if (!found) return;
    const [field] = found;
    const current = mapping[field];
    if (current === null || current === -1) (mapping as unknown as { [key: string]: number })[field] = index;
  });
  const hasAmount = mapping.amount !== null || (mapping.debit !== null && mapping.credit !== null);
  if (mapping.date < 0 || mapping.description < 0 || !hasAmount) return null;
  if (mapping.amount !== null) mapping.debit = mapping.credit = null;
  // A date such as 13/02/2024 tells the order.
  const days = sample.slice(1).map((cells) => cells[mapping.date] ?? '');
  if (days.some((day) => /^(1[3-9]|2\d|3[01])[/.-]\d{1,2}[/.-]\d{2,4}$/.test(day.trim()))) mapping.dateOrder = 'DMY';
  return mapping;
}

/** A mapping's columns must exist and differ; returns the message of the first fault, or null. */
export function mappingFault(mapping: CsvMapping): string | null {
  const used = [mapping.date, mapping.description, mapping.amount, mapping.debit, mapping.credit, mapping.category, mapping.note].filter(
    (index): index is number => index !== null,
  );
  if (mapping.amount === null && (mapping.debit === null || mapping.credit === null)) {
    return 'Choose an amount column, or both a money-out and a money-in column.';
  }
  if (mapping.amount !== null && (mapping.debit !== null || mapping.credit !== null)) {
    return 'Choose either one amount column or money-out and money-in columns, not both.';
  }
  if (new Set(used).size !== used.length) return 'Choose a different column for each field.';
  return null;
}

function cellAmount(record: CsvRecord, mapping: CsvMapping): { cents: number } | { problem: string } {
  if (mapping.amount !== null) return parseAmount(record.cells[mapping.amount] ?? '');
  const debitText = (record.cells[mapping.debit!] ?? '').trim();
  const creditText = (record.cells[mapping.credit!] ?? '').trim();
  if (debitText === '' && creditText === '') return { problem: 'has no amount' };
  let cents = 0;
  if (debitText !== '') {
    const debit = parseAmount(debitText);
    if ('problem' in debit) return debit;
    cents -= Math.abs(debit.cents);
  }
  if (creditText !== '') {
    const credit = parseAmount(creditText);
    if ('problem' in credit) return credit;
    cents += Math.abs(credit.cents);
  }
  return cents === 0 ? { problem: 'has an amount of zero' } : { cents };
}

export function readCsv(text: string, mapping: CsvMapping): { rows: StatementRow[]; problems: RowProblem[] } {
  const problems: RowProblem[] = [];
  const all = records(text, mapping.delimiter, problems);
  const rows: StatementRow[] = [];
  const width = Math.max(mapping.date, mapping.description, mapping.amount ?? -1, mapping.debit ?? -1, mapping.credit ?? -1);
  for (let index = mapping.header ? 1 : 0; index < all.length; index++) {
    const record = all[index]!;
    if (record.cells.length <= width && record.cells.length < 2) {
      problems.push({ line: record.line, reason: `has ${record.cells.length} column where ${width + 1} are expected` });
      continue;
    }
    const date = parseDate(record.cells[mapping.date] ?? '', mapping.dateOrder);
    if ('problem' in date) {
      problems.push({ line: record.line, reason: date.problem });
      continue;
    }
    const amount = cellAmount(record, mapping);
    if ('problem' in amount) {
      problems.push({ line: record.line, reason: amount.problem });
      continue;
    }
    const note = mapping.note === null ? '' : cleanText(record.cells[mapping.note] ?? '');
    const category = mapping.category === null ? '' : cleanText(record.cells[mapping.category] ?? '', 60);
    const name = cleanText(record.cells[mapping.description] ?? '') || note;
    rows.push({
      line: record.line,
      date: date.date,
      amountCents: amount.cents,
      name: name || 'No description',
      fitId: null,
      category: category === '' ? null : category,
      note: note === '' || note === name ? null : note,
    });
  }
  problems.sort((a, b) => a.line - b.line);
  if (rows.length === 0 && problems.length > 0 && problems.every((problem) => /can't be read|quote/.test(problem.reason))) {
    throw new NotAStatement(`line ${problems[0]!.line} ${problems[0]!.reason}`);
  }
  return { rows, problems };
}
