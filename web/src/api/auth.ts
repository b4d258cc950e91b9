// Calls to the authentication endpoints. Their answers may hand out a session token or a
// two-factor token, whatever their status, and their failures carry a `code` screens act on.

import { captureAuthHeaders, withAuth } from '../desktop/session';
import { connectedFetch } from './connectivity';
import { AuthError } from './errors';

async function parsedOrEmpty(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text());
  } catch {
    return {};
  }
}

function textOrNull(value: unknown): string | null {
  if (typeof value === 'string' && value !== '') return value;
  if (Array.isArray(value) && typeof value[0] === 'string') return value[0];
  return null;
}

/**
 * POSTs `body` as JSON to "/api/auth/" + `name` and returns the parsed answer (an empty record
 * when it is not JSON). A non-success answer raises `AuthError` with the body's `message` and
 * `code`.
 */
export async function authPost<T = Record<string, unknown>>(
  name: string,
  body: unknown,
): Promise<T> {
  const response = await connectedFetch(
    `/api/auth/${name}`,
    withAuth({
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
    }),
  );
  captureAuthHeaders(response);
  const parsed = await parsedOrEmpty(response);
  if (response.ok) return parsed as T;

  const fields: { message?: unknown; code?: unknown } =
    typeof parsed === 'object' && parsed !== null ? parsed : {};
  throw new AuthError(
    textOrNull(fields.message) ?? `Something went wrong (${String(response.status)})`,
    typeof fields.code === 'string' ? fields.code : null,
  );
}

/** `authPost` to "/api/auth/admin/" + `name`; the answer is not needed. */
export async function adminAuthPost(name: string, body: unknown): Promise<void> {
  await authPost(`admin/${name}`, body);
}
