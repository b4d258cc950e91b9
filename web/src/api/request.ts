// The JSON calls every screen makes to the service.

import { clearTokenIfCurrent, currentToken, withAuth } from '../desktop/session';
import { connectedFetch } from './connectivity';
import { ApiError, UnauthorizedError } from './errors';
import { readOnlyRefusal } from './readOnly';

/** The message of an error answer: the body's `message` text, the first of its list, or "HTTP <status>". */
async function messageOf(response: Response): Promise<string> {
  let body: unknown = null;
  try {
    body = JSON.parse(await response.text());
  } catch {
    // A body that is not JSON has no message.
  }
  const message: unknown =
    typeof body === 'object' && body !== null ? (body as { message?: unknown }).message : null;
  if (typeof message === 'string' && message !== '') return message;
  if (Array.isArray(message) && typeof message[0] === 'string') return message[0];
  return `HTTP ${String(response.status)}`;
}

const refusalListeners = new Set<() => void>();

/**
 * Adds a listener called whenever the service answers a request with 403 (other than the
 * household's own load, whose 403 means "no household"): the caller's access may have changed
 * since the household was loaded. Returns the operation that removes it.
 */
export function onAccessRefused(listener: () => void): () => void {
  refusalListeners.add(listener);
  return () => {
    refusalListeners.delete(listener);
  };
}

/**
 * Calls the service at `path` with the session's headers and returns the parsed JSON body, or
 * nothing (undefined) for 202 and 204. Raises `ReadOnlyError` (without calling) for a write the
 * read-only guard refuses, `OfflineError` when no answer arrives, `UnauthorizedError` on 401 (the
 * session token is dropped, unless a newer one arrived meanwhile) and `ApiError` on any other
 * non-success status (a 403 is told to the `onAccessRefused` listeners first). A success whose
 * body is not JSON fails with the parse failure.
 */
export async function apiRequest<T = unknown>(path: string, options: RequestInit = {}): Promise<T> {
  const refusal = readOnlyRefusal(path, options.method);
  if (refusal) throw refusal;

  const sent = currentToken();
  const response = await connectedFetch(path, withAuth(options));
  if (response.status === 401) {
    void clearTokenIfCurrent(sent);
    throw new UnauthorizedError();
  }
  if (!response.ok) {
    const failure = new ApiError(await messageOf(response), response.status);
    if (response.status === 403 && path !== '/api/household') {
      for (const listener of [...refusalListeners]) listener();
    }
    throw failure;
  }
  if (response.status === 202 || response.status === 204) return undefined as T;
  return (await response.json()) as T;
}

/** `apiRequest` with `method` and, when `body` is given, `body` sent as JSON. */
export function jsonRequest<T = unknown>(path: string, method: string, body?: unknown): Promise<T> {
  return apiRequest<T>(path, {
    method,
    headers: { 'content-type': 'application/json' },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
}
