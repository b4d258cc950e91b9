import type { RunningService } from './helpers.js';

/** A JSON API call with a bearer token; the answer's status and parsed body. */
export async function api<T = unknown>(
  service: RunningService,
  token: string,
  method: string,
  path: string,
  body?: unknown,
): Promise<{ status: number; body: T }> {
  const res = await fetch(service.url + path, {
    method,
    headers: {
      authorization: `Bearer ${token}`,
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, body: (text ? JSON.parse(text) : undefined) as T };
}

export interface ItemAnswer {
  id: string;
  institutionName: string;
  status: string;
  consentExpiresAt: string | null;
  newAccountsAvailable: boolean;
  accountCount: number;
  lastSyncedAt: string | null;
  accounts: Array<{
    id: string;
    name: string;
    mask: string | null;
    type: string;
    subtype: string | null;
    currentCents: number | null;
    availableCents: number | null;
    interestRateBps: number | null;
  }>;
}

export async function listItems(service: RunningService, token: string): Promise<ItemAnswer[]> {
  const { status, body } = await api<ItemAnswer[]>(service, token, 'GET', '/api/plaid/items');
  if (status !== 200) throw new Error(`GET /api/plaid/items answered ${status}.`);
  return body;
}

export async function itemNamed(service: RunningService, token: string, name: string): Promise<ItemAnswer> {
  const item = (await listItems(service, token)).find((candidate) => candidate.institutionName === name);
  if (!item) throw new Error(`No item "${name}".`);
  return item;
}

/** Number of stored transactions of each of the given accounts. */
export function transactionCounts(service: RunningService, accountIds: readonly string[]): number[] {
  const count = service.app.db.prepare('SELECT COUNT(*) FROM transactions WHERE account_id = ?').pluck();
  return accountIds.map((id) => count.get(id) as number);
}
