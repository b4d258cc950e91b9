import { HttpError } from '../platform/errors.js';

/**
 * Keyset paging for the staff lists. A cursor is opaque to the client: the list it belongs to and
 * the sort key and id of the last row shown, base64url-encoded. The next page continues strictly
 * after that row in the list's order, so rows added or removed meanwhile neither repeat nor skip
 * the rows that stay.
 */

export const DEFAULT_PAGE_SIZE = 50;

export type SortKey = string | number;

interface CursorContent {
  /** The list and order it was made for. */
  list: string;
  key: SortKey;
  id: string;
}

export function encodeCursor(list: string, key: SortKey, id: string): string {
  return Buffer.from(JSON.stringify([list, key, id]), 'utf8').toString('base64url');
}

const BAD_CURSOR = 'Query parameter after is not a cursor of this list. Load the list from its start.';

/** The row a cursor points after, or null without one; a 400 for a cursor of another list or order. */
export function decodeCursor(list: string, cursor: string | undefined): CursorContent | null {
  if (cursor === undefined || cursor === '') return null;
  let value: unknown;
  try {
    value = JSON.parse(Buffer.from(cursor, 'base64url').toString('utf8'));
  } catch {
    throw new HttpError(400, BAD_CURSOR);
  }
  if (
    !Array.isArray(value) ||
    value.length !== 3 ||
    value[0] !== list ||
    (typeof value[1] !== 'string' && typeof value[1] !== 'number') ||
    typeof value[2] !== 'string'
  ) {
    throw new HttpError(400, BAD_CURSOR);
  }
  return { list, key: value[1], id: value[2] };
}

/**
 * The SQL condition (and its parameters) for the rows after `cursor` in the order of `keyColumn`
 * then `idColumn`, both ascending or both descending. Column names are the caller's constants.
 */
export function afterCondition(
  cursor: CursorContent | null,
  keyColumn: string,
  idColumn: string,
  descending: boolean,
): { sql: string; params: SortKey[] } {
  if (!cursor) return { sql: '', params: [] };
  return { sql: `(${keyColumn}, ${idColumn}) ${descending ? '<' : '>'} (?, ?)`, params: [cursor.key, cursor.id] };
}

/**
 * The page of `rows` (fetched with one row more than `limit`) and the cursor of the next page,
 * made from the last row shown.
 */
export function pageOf<Row>(
  rows: Row[],
  limit: number,
  list: string,
  keyOf: (row: Row) => SortKey,
  idOf: (row: Row) => string,
): { rows: Row[]; next: string | null } {
  if (rows.length <= limit) return { rows, next: null };
  const page = rows.slice(0, limit);
  const last = page[page.length - 1]!;
  return { rows: page, next: encodeCursor(list, keyOf(last), idOf(last)) };
}

/** A search text as a LIKE pattern that matches it anywhere, its wildcards taken literally (ESCAPE '\'). */
export function containsPattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (char) => `\\${char}`)}%`;
}
