// The read-only guard: while the household is view-only, writes are refused before they leave
// the client, except to the areas every member may change.

import { ReadOnlyError, type ReadOnlyReason } from './errors';

const MUTATING_METHODS = new Set(['POST', 'PATCH', 'PUT', 'DELETE']);
const EXEMPT_PREFIXES = ['/api/household', '/api/profile', '/api/admin', '/api/notifications'];

let readOnlyReason: ReadOnlyReason | null = null;

/** Sets why writes are refused (null: they are not). */
export function setReadOnlyReason(reason: ReadOnlyReason | null): void {
  readOnlyReason = reason;
}

/** The failure for a request the guard refuses, or null when it may be sent. */
export function readOnlyRefusal(path: string, method = 'GET'): ReadOnlyError | null {
  if (readOnlyReason === null || !MUTATING_METHODS.has(method.toUpperCase())) return null;
  if (EXEMPT_PREFIXES.some((prefix) => path.startsWith(prefix))) return null;
  return new ReadOnlyError(readOnlyReason);
}
