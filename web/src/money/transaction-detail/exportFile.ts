// The export's address and the name its download is saved under.

import { withQuery, type QueryValue } from '../../api';

export type ExportFormat = 'csv' | 'json';

const EXPORT_PATH = '/api/reports/transactions/export';

/** The export address: the ledger query (without its page) and then the format. */
export function exportPath(query: Record<string, QueryValue>, format: ExportFormat): string {
  const path = withQuery(EXPORT_PATH, query);
  return `${path}${path.includes('?') ? '&' : '?'}format=${format}`;
}

const text = (value: QueryValue): string =>
  value === null || value === undefined || value === false ? '' : String(value);

/**
 * "fenmor-transactions", then "-<from>-to-<to>", "-since-<from>" or "-through-<to>" for the dates
 * the query has, then "." and the format.
 */
export function exportFileName(query: Record<string, QueryValue>, format: ExportFormat): string {
  const from = text(query.from);
  const to = text(query.to);
  const range =
    from && to ? `-${from}-to-${to}` : from ? `-since-${from}` : to ? `-through-${to}` : '';
  return `fenmor-transactions${range}.${format}`;
}
