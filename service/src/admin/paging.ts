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

/** The sort of a list: by name (A to Z unless asked) or by creation (newest first unless asked). */
function sortOf(query: { sort?: string; dir?: string }): { by: 'name' | 'createdAt'; descending: boolean } {
  const by = query.sort === 'name' ? 'name' : 'createdAt';
  const descending = query.dir ? query.dir === 'desc' : by === 'createdAt';
  return { by, descending };
}

/**
 * The paging of a list sorted by the `name` or `created_at` of the table `alias`: the condition
 * for the rows after the cursor, the ORDER BY and LIMIT (one parameter, `limitParam`), and the
 * page of the rows read.
 */
export function sortedList<Row extends { id: string; name: string; createdAt: string }>(
  list: string,
  alias: string,
  query: { sort?: string; dir?: string; after?: string; limit?: number },
  searching: boolean,
) {
  const { by, descending } = sortOf(query);
  const key = by === 'name' ? `${alias}.name COLLATE NOCASE` : `${alias}.created_at`;
  const name = `${list}:${by}:${descending ? 'desc' : 'asc'}`;
  const limit = query.limit ?? DEFAULT_PAGE_SIZE;
  const dir = descending ? 'DESC' : 'ASC';
  // A search reads every row anyway: a plain scan and a sort of the few matches beat walking the
  // sort's index and fetching each row from it.
  const order = searching ? `+${key}` : key;
  return {
    after: afterCondition(decodeCursor(name, query.after), key, `${alias}.id`, descending),
    orderBy: `ORDER BY ${order} ${dir}, ${alias}.id ${dir} LIMIT ?`,
    limitParam: limit + 1,
    page: (rows: Row[]) => pageOf(rows, limit, name, (row) => (by === 'name' ? row.name : row.createdAt), (row) => row.id),
  };
}
