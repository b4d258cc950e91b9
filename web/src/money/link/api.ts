// The service's side of a bank link: link tokens for a new link or a relink, and the status of
// the link session a token names.

import { apiRequest, jsonRequest } from '../../api';

/** A link token and the address of the hosted Link page; without the address the link cannot start. */
export interface LinkTokenAnswer {
  linkToken: string;
  hostedLinkUrl?: string | null;
}

/** "linked" and "failed" end the session; any other status means it is still open. */
export interface LinkSessionStatus {
  status: string;
}

/** A link token for linking a new institution. */
export function requestNewLinkToken(): Promise<LinkTokenAnswer> {
  return jsonRequest<LinkTokenAnswer>('/api/plaid/link-token', 'POST', { hosted: true });
}

/**
 * A link token for relinking item `itemId`: to repair its login (`accountSelection` false) or to
 * share accounts that became available (true).
 */
export function requestRelinkToken(
  itemId: string,
  accountSelection: boolean,
): Promise<LinkTokenAnswer> {
  return jsonRequest<LinkTokenAnswer>(
    `/api/plaid/items/${encodeURIComponent(itemId)}/link-token`,
    'POST',
    { accountSelection, hosted: true },
  );
}

/** Where the link session named by `linkToken` stands. */
export function requestLinkSessionStatus(linkToken: string): Promise<LinkSessionStatus> {
  return apiRequest<LinkSessionStatus>(`/api/plaid/link-sessions/${encodeURIComponent(linkToken)}`);
}
