import { HttpError } from '../../platform/errors.js';
import type { DateOrder } from './amounts.js';
import { readCsv, type CsvMapping } from './csv.js';
import { readOfx } from './ofx.js';
import { readQif } from './qif.js';

/** One transaction read from a bank file. */
export interface StatementRow {
  /** The line of the file it starts on (1 for the first). */
  line: number;
  date: string;
  /** Signed: negative is money out. */
  amountCents: number;
  name: string;
  /** The bank's own id of the transaction (OFX and QFX FITID), or null. */
  fitId: string | null;
  category: string | null;
  note: string | null;
}

/** A row that could not be read, and why ("has no date"). */
export interface RowProblem {
  line: number;
  reason: string;
}

export type StatementFormat = 'OFX' | 'QFX' | 'QIF' | 'CSV';

export interface Statement {
  format: StatementFormat;
  rows: StatementRow[];
  problems: RowProblem[];
}

/** A file that is not a bank statement Fenmor can read: nothing of it is written. */
export class NotAStatement extends HttpError {
  constructor(detail?: string) {
    super(422, `This file isn't a bank statement Fenmor can read${detail ? `: ${detail}` : ''}.`, 'NOT_A_STATEMENT');
  }
}

/**
 * The text of a file: UTF-8 (with or without a byte-order mark), else Windows-1252, the other
 * encoding banks write. A file with NUL bytes, or otherwise not text, is not a statement.
 */
export function decodeFile(bytes: Buffer): string {
  if (bytes.length === 0) throw new NotAStatement('the file is empty');
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  if (bytes.includes(0)) throw new NotAStatement('it is not a text file');
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: false }).decode(bytes);
  } catch {
    text = new TextDecoder('windows-1252').decode(bytes);
  }
  // Other control characters than tab and line ends mean a binary file.
  const sample = text.slice(0, 4096);
  const control = sample.match(/[\u0001-\u0008\u000e-\u001f\u007f]/g)?.length ?? 0;
  if (control > 0 && control * 50 > sample.length) throw new NotAStatement('it is not a text file');
  return text;
}

export function detectFormat(text: string, fileName: string): StatementFormat {
  const head = text.slice(0, 4096);
  if (/<OFX>/i.test(text.slice(0, 65536)) || /^\s*OFXHEADER\s*:/i.test(head) || /<\?OFX\b/i.test(head)) {
    return /\.qfx$/i.test(fileName) || /<INTU\.BID>/i.test(text) ? 'QFX' : 'OFX';
  }
  if (/^\s*!(?:Type|Account|Option)\b/i.test(head)) return 'QIF';
  return 'CSV';
}

export interface ReadOptions {
  fileName: string;
  /** How the CSV's columns read; needed for a CSV only. */
  mapping?: CsvMapping | null;
  dateOrder?: DateOrder;
}

/** Reads a bank file in whichever format it is. A CSV without a mapping gives no rows yet. */
export function readStatement(text: string, options: ReadOptions): Statement {
  const format = detectFormat(text, options.fileName);
  switch (format) {
    case 'OFX':
    case 'QFX':
      return { format, ...readOfx(text) };
    case 'QIF':
      return { format, ...readQif(text, options.dateOrder ?? 'MDY') };
    case 'CSV':
      return { format, ...(options.mapping ? readCsv(text, options.mapping) : { rows: [], problems: [] }) };
  }
}
