// How an institution's connection state is shown: tone, words and marker.

import type { PlaidItem } from './types';

export type StatusTone = 'error' | 'warning' | 'revoked' | 'none';

/** The small picture before the status text. */
export type StatusMarker =
  'error-triangle' | 'warning-triangle' | 'muted-dot' | 'warning-dot' | 'positive-dot';

export interface InstitutionStatus {
  tone: StatusTone;
  text: string;
  marker: StatusMarker;
}

const DAY_MS = 86_400_000;

/** Whole days since the epoch, in UTC. */
const utcDay = (ms: number) => Math.floor(ms / DAY_MS);

/**
 * When consent ends, counted in UTC calendar days: "Expires soon" without a date, "Expires today"
 * on the day (or after it), else "Expires in 1 day", "Expires in 6 days".
 */
export function expiryText(consentExpiresAt: string | null, now: number = Date.now()): string {
  if (consentExpiresAt === null) return 'Expires soon';
  const expires = Date.parse(consentExpiresAt);
  if (Number.isNaN(expires)) return 'Expires soon';
  const days = utcDay(expires) - utcDay(now);
  if (days <= 0) return 'Expires today';
  return `Expires in ${String(days)} ${days === 1 ? 'day' : 'days'}`;
}

/** A status the client does not know reads like "ACTIVE". */
type AnyStatus = { status: string };

export function institutionStatus(
  item: AnyStatus & Pick<PlaidItem, 'consentExpiresAt' | 'newAccountsAvailable'>,
  now: number = Date.now(),
): InstitutionStatus {
  switch (item.status) {
    case 'LOGIN_REQUIRED':
      return { tone: 'error', text: 'Reconnect required', marker: 'error-triangle' };
    case 'PENDING_EXPIRATION':
      return {
        tone: 'warning',
        text: expiryText(item.consentExpiresAt, now),
        marker: 'warning-triangle',
      };
    case 'REVOKED':
      return { tone: 'revoked', text: 'Revoked', marker: 'muted-dot' };
    default:
      return item.newAccountsAvailable
        ? { tone: 'warning', text: 'New accounts available', marker: 'warning-dot' }
        : { tone: 'none', text: 'Active', marker: 'positive-dot' };
  }
}

/** The card's one main action, chosen by status. */
export type InstitutionAction = 'reconnect' | 'add-accounts' | 'sync';

export function institutionAction(
  item: AnyStatus & Pick<PlaidItem, 'newAccountsAvailable'>,
): InstitutionAction {
  // A revoked connection cannot sync; linking it again is the way back.
  if (
    item.status === 'LOGIN_REQUIRED' ||
    item.status === 'PENDING_EXPIRATION' ||
    item.status === 'REVOKED'
  )
    return 'reconnect';
  if (item.status === 'ACTIVE' && item.newAccountsAvailable) return 'add-accounts';
  return 'sync';
}
