import { describe, expect, it } from 'vitest';
import { columnNames, fileContent, mappingFault, previewSummary, withSplitAmounts } from './rules';
import type { CsvMapping } from './types';

const mapping: CsvMapping = {
  delimiter: ',',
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

describe('import rules', () => {
  it('names columns by the header row, or by number', () => {
    const sample = [
      ['Date', 'Payee', ''],
      ['4/1/2027', 'Tea', '-3', 'extra'],
    ];
    expect(columnNames(sample, true)).toEqual([
      'Column 1: Date',
      'Column 2: Payee',
      'Column 3',
      'Column 4',
    ]);
    expect(columnNames(sample, false)).toEqual(['Column 1', 'Column 2', 'Column 3', 'Column 4']);
  });

  it('finds the faults of a mapping and switches between one and two amount columns', () => {
    expect(mappingFault(mapping)).toBeNull();
    expect(mappingFault({ ...mapping, note: 1 })).toBe('Choose a different column for each field.');
    const split = withSplitAmounts(mapping, true);
    expect(split).toMatchObject({ amount: null, debit: 2, credit: 3 });
    expect(mappingFault({ ...split, credit: null })).toBe(
      'Choose an amount column, or both a money-out and a money-in column.',
    );
    expect(withSplitAmounts(split, false)).toMatchObject({ amount: 2, debit: null, credit: null });
  });

  it('sends a file as base64 and sums a preview up', async () => {
    expect(
      await fileContent(new Blob([new Uint8Array([0xef, 0xbb, 0xbf, 0x41, 0x00, 0xff])])),
    ).toBe('77u/QQD/');
    expect(previewSummary({ newCount: 4, matchedCount: 0, duplicateCount: 10 })).toBe(
      '4 new, 10 already imported',
    );
  });
});
