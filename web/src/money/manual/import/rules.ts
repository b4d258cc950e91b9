// The import dialog's rules: the mapping to start from, its fields, and the file as base64.

import type { CsvMapping, ImportPreview } from './types';

/** The largest file the service accepts. */
export const MAX_FILE_BYTES = 10 * 1024 * 1024;
export const TOO_LARGE =
  'This file is larger than 10 MB. Download a shorter date range from your bank and import it in parts.';

/** The mapping offered for a CSV: the service's (remembered or read from the header), else the first columns. */
export function startingMapping(preview: ImportPreview): CsvMapping {
  const offered = preview.csv?.mapping;
  if (offered) return offered;
  const delimiter = (preview.csv?.delimiter ?? ',') as CsvMapping['delimiter'];
  return {
    delimiter,
    header: true,
    dateOrder: 'MDY',
    date: 0,
    description: 1,
    amount: 2,
    debit: null,
    credit: null,
    category: null,
    note: null,
  };
}

/** The columns to choose from, named by the header row when there is one. */
export function columnNames(sample: readonly string[][], header: boolean): string[] {
  const width = Math.max(0, ...sample.map((cells) => cells.length));
  return Array.from({ length: width }, (_, index) => {
    const name = header ? (sample[0]?.[index] ?? '').trim() : '';
    return name === '' ? `Column ${String(index + 1)}` : `Column ${String(index + 1)}: ${name}`;
  });
}

/** The message of the first fault of a mapping, or null (the service checks the same). */
export function mappingFault(mapping: CsvMapping): string | null {
  if (mapping.amount === null && (mapping.debit === null || mapping.credit === null)) {
    return 'Choose an amount column, or both a money-out and a money-in column.';
  }
  const used = [
    mapping.date,
    mapping.description,
    mapping.amount,
    mapping.debit,
    mapping.credit,
    mapping.category,
    mapping.note,
  ].filter((index): index is number => index !== null);
  if (new Set(used).size !== used.length) return 'Choose a different column for each field.';
  return null;
}

/** One amount column, or separate money-out and money-in columns. */
export function withSplitAmounts(mapping: CsvMapping, split: boolean): CsvMapping {
  if (split)
    return {
      ...mapping,
      amount: null,
      debit: mapping.debit ?? mapping.amount ?? 2,
      credit: mapping.credit ?? (mapping.amount ?? 2) + 1,
    };
  return { ...mapping, amount: mapping.amount ?? mapping.debit ?? 2, debit: null, credit: null };
}

/** A file's bytes in base64. */
export async function fileContent(file: Blob): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  let binary = '';
  for (let start = 0; start < bytes.length; start += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
  }
  return btoa(binary);
}

/** "4 new, 2 matched to transactions you entered, 10 already imported". */
export function previewSummary(
  preview: Pick<ImportPreview, 'newCount' | 'matchedCount' | 'duplicateCount'>,
): string {
  const parts = [`${String(preview.newCount)} new`];
  if (preview.matchedCount > 0)
    parts.push(`${String(preview.matchedCount)} matched to transactions you entered`);
  if (preview.duplicateCount > 0) parts.push(`${String(preview.duplicateCount)} already imported`);
  return parts.join(', ');
}
