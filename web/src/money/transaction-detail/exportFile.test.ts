import { describe, expect, it } from 'vitest';
import { ledgerQuery, INITIAL_VIEW } from '../transactions';
import { exportFileName, exportPath, type ExportFormat } from './exportFile';

describe('export address and file name', () => {
  it.each<[string, Record<string, string | undefined>, ExportFormat, string, string]>([
    [
      'no dates',
      {},
      'csv',
      '/api/reports/transactions/export?format=csv',
      'fenmor-transactions.csv',
    ],
    [
      'both dates',
      { from: '2025-02-01', to: '2025-02-28' },
      'json',
      '/api/reports/transactions/export?from=2025-02-01&to=2025-02-28&format=json',
      'fenmor-transactions-2025-02-01-to-2025-02-28.json',
    ],
    [
      'a start only',
      { from: '2025-02-09' },
      'csv',
      '/api/reports/transactions/export?from=2025-02-09&format=csv',
      'fenmor-transactions-since-2025-02-09.csv',
    ],
    [
      'an end only',
      { to: '2025-03-01' },
      'csv',
      '/api/reports/transactions/export?to=2025-03-01&format=csv',
      'fenmor-transactions-through-2025-03-01.csv',
    ],
    [
      'a search with reserved characters',
      { search: 'a&b=c' },
      'json',
      '/api/reports/transactions/export?search=a%26b%3Dc&format=json',
      'fenmor-transactions.json',
    ],
  ])('%s', (_, query, format, path, name) => {
    expect(exportPath(query, format)).toBe(path);
    expect(exportFileName(query, format)).toBe(name);
  });

  it('exports the 30-day preset of 10 March 2025 from 9 February, without the page', () => {
    const query = ledgerQuery({ ...INITIAL_VIEW, page: 3 }, '2025-03-10', { page: false });
    expect(exportPath(query, 'csv')).toBe(
      '/api/reports/transactions/export?from=2025-02-09&format=csv',
    );
    expect(exportFileName(query, 'csv')).toBe('fenmor-transactions-since-2025-02-09.csv');
  });
});
