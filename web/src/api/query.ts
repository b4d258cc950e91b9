// Query strings for list and filter requests.

export type QueryValue = string | number | boolean | null | undefined;

/**
 * `path` with a query of the entries of `query` that have a value (empty texts, zero, false and
 * null are left out); the bare path when none has one.
 */
export function withQuery(path: string, query: Record<string, QueryValue>): string {
  const entries = Object.entries(query).flatMap(([key, value]) =>
    value === '' || value === 0 || value === false || value === null || value === undefined
      ? []
      : [`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`],
  );
  return entries.length === 0 ? path : `${path}?${entries.join('&')}`;
}

/** `path` asking for the page after `cursor`. */
export function withCursor(path: string, cursor: string): string {
  return `${path}${path.includes('?') ? '&' : '?'}after=${encodeURIComponent(cursor)}`;
}
