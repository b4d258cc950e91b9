// Bank-file imports as the service answers them (see the service's import schemas).

export type StatementFormat = 'OFX' | 'QFX' | 'QIF' | 'CSV';

export interface CsvMapping {
  delimiter: ',' | ';' | '\t';
  header: boolean;
  dateOrder: 'MDY' | 'DMY';
  date: number;
  description: number;
  amount: number | null;
  debit: number | null;
  credit: number | null;
  category: number | null;
  note: number | null;
}

export interface ImportPreview {
  format: StatementFormat;
  ready: boolean;
  csv: { delimiter: string; sample: string[][]; mapping: CsvMapping | null } | null;
  newCount: number;
  matchedCount: number;
  duplicateCount: number;
  firstDate: string | null;
  lastDate: string | null;
  problemCount: number;
  problems: Array<{ line: number; reason: string }>;
  matches: Array<{
    line: number;
    date: string;
    name: string;
    amountCents: number;
    transactionId: string;
    transactionDate: string;
    transactionName: string;
  }>;
  sample: Array<{ line: number; date: string; name: string; amountCents: number }>;
}

export interface ImportResult {
  importId: string | null;
  addedCount: number;
  matchedCount: number;
  duplicateCount: number;
}

export interface ImportStatus {
  mapping: CsvMapping | null;
  lastImport: {
    id: string;
    fileName: string;
    format: StatementFormat;
    addedCount: number;
    matchedCount: number;
    firstDate: string | null;
    lastDate: string | null;
    createdAt: string;
  } | null;
}

/** A file as the import calls send it. */
export interface ImportFile {
  fileName: string;
  /** The bytes in base64. */
  content: string;
}
