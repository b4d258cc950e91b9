import { afterEach, describe, expect, it, vi } from 'vitest';
import { accountIconKey } from './icons';
import { expiryText, institutionAction, institutionStatus } from './status';

afterEach(() => {
  vi.useRealTimers();
});

describe('expiryText', () => {
  it.each([
    // now, expiry, text
    ['2026-03-05T00:00:00Z', '2026-03-05T23:59:59Z', 'Expires today'],
    ['2026-03-05T23:59:59Z', '2026-03-06T00:00:00Z', 'Expires in 1 day'],
    ['2026-03-05T00:00:01Z', '2026-03-06T23:59:59Z', 'Expires in 1 day'],
    ['2026-03-05T12:00:00Z', '2026-03-11T01:00:00Z', 'Expires in 6 days'],
    ['2026-03-05T12:00:00Z', '2026-03-04T23:00:00Z', 'Expires today'],
    // Days are UTC days, whatever the offset the instant is written with.
    ['2026-03-05T22:00:00Z', '2026-03-05T23:30:00-02:00', 'Expires in 1 day'],
  ])('at %s, consent ending %s reads %j', (now, expiry, text) => {
    vi.useFakeTimers({ now: new Date(now) });
    expect(expiryText(expiry)).toBe(text);
  });

  it('reads "Expires soon" without a date', () => {
    expect(expiryText(null)).toBe('Expires soon');
  });
});

describe('institutionStatus and the card action', () => {
  const base = { consentExpiresAt: null, newAccountsAvailable: false };
  it.each([
    [{ status: 'LOGIN_REQUIRED' }, 'error', 'Reconnect required', 'error-triangle', 'reconnect'],
    [{ status: 'PENDING_EXPIRATION' }, 'warning', 'Expires soon', 'warning-triangle', 'reconnect'],
    [{ status: 'REVOKED', newAccountsAvailable: true }, 'revoked', 'Revoked', 'muted-dot', 'reconnect'],
    [
      { status: 'ACTIVE', newAccountsAvailable: true },
      'warning',
      'New accounts available',
      'warning-dot',
      'add-accounts',
    ],
    [{ status: 'ACTIVE' }, 'none', 'Active', 'positive-dot', 'sync'],
    [{ status: 'SOMETHING_NEW' }, 'none', 'Active', 'positive-dot', 'sync'],
  ])('%j', (fields, tone, text, marker, action) => {
    const item = { ...base, ...fields };
    expect(institutionStatus(item)).toEqual({ tone, text, marker });
    expect(institutionAction(item)).toBe(action);
  });
});

describe('accountIconKey', () => {
  it.each([
    ['credit', 'paypal', 'credit-card'],
    ['depository', 'paypal', 'wallet'],
    ['loan', 'home_equity', 'house'],
    ['loan', 'auto', 'car'],
    ['depository', 'limited purpose checking', 'wallet'],
    ['depository', 'CD', 'landmark'],
    ['depository', 'something new', 'banknote'],
    ['investment', 'roth ira', 'chart-line'],
    ['loan', null, 'hand-coins'],
    ['other', null, 'building'],
  ])('%s / %s is %s', (type, subtype, key) => {
    expect(accountIconKey({ type, subtype })).toBe(key);
  });
});
