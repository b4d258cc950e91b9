import { describe, expect, it } from 'vitest';
import { addDays } from '../../src/platform/days.js';
import {
  PENDING_DAYS,
  generatePurchases,
  generateTransactions,
  type AccountProfile,
  type GeneratedTransaction,
} from '../../src/demo/transaction-generator.js';

const range = { from: '2025-01-01', to: '2025-03-31', today: '2025-03-31' };

const profile = (type: string, subtype: string | null, currentCents: number | null = 500_000, interestRateBps: number | null = null): AccountProfile => ({
  type,
  subtype,
  currentCents,
  interestRateBps,
});

/** The days of the month on which transactions of a detailed category fall, and their signs. */
function occurrences(transactions: GeneratedTransaction[], detailed: string) {
  const found = transactions.filter((t) => t.categoryDetailed === detailed);
  return { days: found.map((t) => t.date.slice(8)), signs: [...new Set(found.map((t) => Math.sign(t.amountCents)))] };
}

describe('generateTransactions', () => {
  it.each<[string, AccountProfile, Array<[string, string[], number]>]>([
    [
      'checking',
      profile('depository', 'checking'),
      [
        ['INCOME_WAGES', ['01', '15', '01', '15', '01', '15'], 1],
        ['RENT_AND_UTILITIES_RENT', ['01', '01', '01'], -1],
        ['ENTERTAINMENT_TV_AND_MOVIES', ['05', '05', '05'], -1],
        ['RENT_AND_UTILITIES_GAS_AND_ELECTRICITY', ['08', '08', '08'], -1],
        ['TRANSFER_OUT_ACCOUNT_TRANSFER', ['16', '16', '16'], -1],
      ],
    ],
    [
      'savings',
      profile('depository', 'savings'),
      [
        ['TRANSFER_IN_ACCOUNT_TRANSFER', ['16', '16', '16'], 1],
        ['INCOME_INTEREST_EARNED', ['31', '28', '31'], 1],
      ],
    ],
    ['a CD', profile('depository', 'cd'), [['INCOME_INTEREST_EARNED', ['31', '28', '31'], 1]]],
    [
      'a mortgage',
      profile('loan', 'mortgage', 31_240_000, 612),
      [
        ['LOAN_PAYMENTS_MORTGAGE_PAYMENT', ['01', '01', '01'], 1],
        ['BANK_FEES_INTEREST_CHARGE', ['31', '28', '31'], -1],
      ],
    ],
    [
      'an investment account',
      profile('investment', '401k', null),
      [
        ['TRANSFER_IN_INVESTMENT_AND_RETIREMENT_FUNDS', ['01', '15', '01', '15', '01', '15'], 1],
        ['INCOME_DIVIDENDS', ['27', '27', '27'], 1],
      ],
    ],
  ])('gives %s its monthly pattern', (_name, account, expected) => {
    const transactions = generateTransactions(account, { seed: 'pattern', ...range });
    for (const [detailed, days, sign] of expected) {
      expect(occurrences(transactions, detailed), detailed).toEqual({ days, signs: [sign] });
    }
  });

  it('fills checking and card accounts with everyday purchases, and the card with a monthly payment', () => {
    const checking = generateTransactions(profile('depository', 'checking'), { seed: 'spend', ...range });
    const card = generateTransactions(profile('credit', 'credit card'), { seed: 'spend', ...range });
    for (const transactions of [checking, card]) {
      const purchases = transactions.filter((t) => t.paymentChannel !== 'other');
      expect(purchases.length).toBeGreaterThan(60);
      expect(purchases.every((t) => t.amountCents < 0 && t.merchantName !== null && t.merchantKey !== null)).toBe(true);
      expect(purchases.some((t) => t.categoryDetailed === 'FOOD_AND_DRINK_GROCERIES')).toBe(true);
      expect(purchases.some((t) => t.category === 'FOOD_AND_DRINK' && t.categoryDetailed !== 'FOOD_AND_DRINK_GROCERIES')).toBe(true);
    }
    const payments = occurrences(card, 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT');
    expect(payments.days).toHaveLength(3);
    expect(payments.signs).toEqual([1]);
    expect(occurrences(checking, 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT')).toEqual({ days: payments.days, signs: [-1] });
  });

  it('marks only the purchases of the last days as pending', () => {
    const transactions = generateTransactions(profile('depository', 'checking'), { seed: 'pending', ...range });
    const pending = transactions.filter((t) => t.pending);
    expect(pending.length).toBeGreaterThan(0);
    const firstPendingDay = addDays(range.today, -(PENDING_DAYS - 1));
    expect(pending.every((t) => t.date >= firstPendingDay && t.paymentChannel !== 'other')).toBe(true);
    expect(transactions.filter((t) => t.date >= firstPendingDay && t.paymentChannel !== 'other')).toEqual(pending);
  });

  it('is the same for the same seed and day, whatever range a day is generated in', () => {
    const account = profile('credit', 'credit card');
    const whole = generateTransactions(account, { seed: 'same', ...range });
    expect(generateTransactions(account, { seed: 'same', ...range })).toEqual(whole);
    const march = generateTransactions(account, { seed: 'same', from: '2025-03-01', to: '2025-03-31', today: range.today });
    expect(march).toEqual(whole.filter((t) => t.date >= '2025-03-01'));
    expect(new Set(whole.map((t) => t.externalId)).size).toBe(whole.length);

    const other = generateTransactions(account, { seed: 'different', ...range });
    expect(other.map((t) => t.externalId)).not.toEqual(whole.map((t) => t.externalId));
    expect(generateTransactions(profile('other', null), { seed: 'same', ...range })).toEqual([]);
  });
});

describe('generatePurchases', () => {
  it('adds a few purchases on the day to spending accounts only, new ids for each salt', () => {
    const options = { seed: 'burst', day: '2025-03-31', today: '2025-03-31' };
    const first = generatePurchases(profile('depository', 'checking'), { ...options, salt: '1' });
    const second = generatePurchases(profile('depository', 'checking'), { ...options, salt: '2' });
    for (const burst of [first, second]) {
      expect(burst.length).toBeGreaterThanOrEqual(1);
      expect(burst.length).toBeLessThanOrEqual(3);
      expect(burst.every((t) => t.date === options.day && t.amountCents < 0 && t.pending)).toBe(true);
    }
    const ids = [...first, ...second].map((t) => t.externalId);
    expect(new Set(ids).size).toBe(ids.length);
    expect(generatePurchases(profile('depository', 'savings'), { ...options, salt: '1' })).toEqual([]);
    expect(generatePurchases(profile('loan', 'auto'), { ...options, salt: '1' })).toEqual([]);
  });
});
