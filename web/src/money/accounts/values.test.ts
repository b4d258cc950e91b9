import { describe, expect, it } from 'vitest';
import type { Account, ManualAccountGroup, PlaidItem } from './types';
import { netWorthSummary, signedValue, splitAccounts, totalOf } from './values';

const account = (id: string, type: string, currentCents: number | null): Account => ({
  id,
  name: id,
  mask: null,
  type,
  subtype: null,
  currentCents,
  availableCents: null,
  interestRateBps: null,
});

describe('signedValue', () => {
  it.each([
    ['depository', 482315, 482315],
    ['investment', -1200, -1200],
    ['credit', 68420, -68420],
    ['loan', 31240000, -31240000],
    ['depository', null, 0],
    ['credit', null, 0],
  ])('%s with %s is %s', (type, cents, expected) => {
    expect(signedValue(account('a', type, cents))).toBe(expected);
  });

  it.each([
    ['credit', 0],
    ['loan', 0],
    ['loan', null],
    ['depository', -0],
  ])('%s with %s is a positive zero', (type, cents) => {
    expect(Object.is(signedValue(account('a', type, cents)), 0)).toBe(true);
  });

  it('a total of zero-valued debts is a positive zero', () => {
    expect(Object.is(totalOf([account('a', 'credit', 0), account('b', 'loan', null)]), 0)).toBe(
      true,
    );
  });
});

describe('splitAccounts', () => {
  it('orders assets largest first and debts by amount owed, largest first, keeping ties in order', () => {
    const list = [
      account('small', 'depository', 100),
      account('card', 'credit', 5000),
      account('none', 'investment', null),
      account('big', 'depository', 900),
      account('zero', 'other', 0),
      account('mortgage', 'loan', 900000),
      account('paid', 'credit', 0),
    ];
    const { assets, debts } = splitAccounts(list);
    expect(assets.map((a) => a.id)).toEqual(['big', 'small', 'none', 'zero']);
    expect(debts.map((a) => a.id)).toEqual(['mortgage', 'card', 'paid']);
  });
});

describe('netWorthSummary', () => {
  const item = (accounts: Account[]): PlaidItem => ({
    id: 'i',
    institutionName: 'Bank',
    status: 'ACTIVE',
    consentExpiresAt: null,
    newAccountsAvailable: false,
    accountCount: accounts.length,
    lastSyncedAt: null,
    accounts,
  });

  it('counts accounts without a value but leaves them out of the totals; manual accounts count too', () => {
    const groups: ManualAccountGroup[] = [
      {
        kind: 'LOAN',
        label: 'Loans',
        totalCents: -920000,
        accounts: [
          {
            id: 'car-loan',
            name: 'Car Loan',
            kind: 'LOAN',
            type: 'loan',
            balanceMode: 'VALUATION',
            currentCents: 920000,
            details: null,
            securedDebts: [],
            equityCents: null,
          },
        ],
      },
    ];
    const summary = netWorthSummary(
      [
        item([account('chk', 'depository', 482315), account('card', 'credit', 68420)]),
        item([account('401k', 'investment', null)]),
      ],
      groups,
    );
    expect(summary).toEqual({
      net: 482315 - 68420 - 920000,
      assetTotal: 482315,
      debtTotal: -68420 - 920000,
      accountCount: 4,
    });
  });

  it('with only assets the debt total is zero', () => {
    const summary = netWorthSummary([item([account('chk', 'depository', 100)])], []);
    expect(Object.is(summary.debtTotal, 0)).toBe(true);
    expect(summary.net).toBe(100);
  });
});
