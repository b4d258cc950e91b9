import { describe, expect, it } from 'vitest';
import {
  isTransfer,
  isTransferCategory,
  spendingByCategory,
  spendingCents,
  type RuleSubject,
} from './spending';

const tx = (fields: Partial<RuleSubject>): RuleSubject => ({
  paired: false,
  category: null,
  categoryDetailed: null,
  amountCents: -1000,
  splits: [],
  ...fields,
});

describe('the transfer rule', () => {
  it.each([
    ['TRANSFER_OUT', 'TRANSFER_OUT_SAVINGS', true],
    ['TRANSFER_OUT', null, true],
    ['TRANSFER_IN', 'ANYTHING_ELSE', true],
    ['LOAN_PAYMENTS', 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', true],
    ['LOAN_PAYMENTS', 'LOAN_PAYMENTS_OTHER_PAYMENT', true],
    ['LOAN_PAYMENTS', 'LOAN_PAYMENTS_MORTGAGE_PAYMENT', false],
    ['LOAN_PAYMENTS', null, false],
    // The detailed code alone decides nothing.
    ['GENERAL_SERVICES', 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', false],
    ['FOOD_AND_DRINK', null, false],
    ['Transfers', null, false],
    [null, null, false],
  ])('%s with %s is a transfer category: %s', (category, detailed, expected) => {
    expect(isTransferCategory(category, detailed)).toBe(expected);
  });

  it.each([
    ['an unsplit TRANSFER_OUT', tx({ category: 'TRANSFER_OUT' }), true],
    ['a paired purchase', tx({ category: 'FOOD_AND_DRINK', paired: true }), true],
    [
      'a split TRANSFER_IN',
      tx({
        category: 'TRANSFER_IN',
        amountCents: 5000,
        splits: [
          { category: 'TRANSFER_IN', amountCents: 3000 },
          { category: 'INCOME', amountCents: 2000 },
        ],
      }),
      false,
    ],
    [
      'a paired split TRANSFER_IN',
      tx({
        category: 'TRANSFER_IN',
        paired: true,
        splits: [{ category: 'TRANSFER_IN', amountCents: 5000 }],
      }),
      true,
    ],
    [
      'a mortgage payment',
      tx({ category: 'LOAN_PAYMENTS', categoryDetailed: 'LOAN_PAYMENTS_MORTGAGE_PAYMENT' }),
      false,
    ],
  ])('%s: %s', (_name, subject, expected) => {
    expect(isTransfer(subject)).toBe(expected);
  });
});

describe('the spending rule', () => {
  it.each([
    ['a refund of +$20', tx({ category: 'Dining', amountCents: 2000 }), 0, []],
    ['a zero amount', tx({ category: 'Dining', amountCents: 0 }), 0, []],
    [
      'a purchase of -$12.50',
      tx({ category: 'FOOD_AND_DRINK', amountCents: -1250 }),
      1250,
      [{ category: 'FOOD_AND_DRINK', cents: 1250 }],
    ],
    ['an uncategorised purchase', tx({ amountCents: -700 }), 700, [{ category: null, cents: 700 }]],
    [
      'a -$50 purchase split into Dining -$30 and uncategorised -$20',
      tx({
        category: 'FOOD_AND_DRINK',
        amountCents: -5000,
        splits: [
          { category: 'Dining', amountCents: -3000 },
          { category: null, amountCents: -2000 },
        ],
      }),
      5000,
      [
        { category: 'Dining', cents: 3000 },
        { category: null, cents: 2000 },
      ],
    ],
    ['a transfer to savings', tx({ category: 'TRANSFER_OUT', amountCents: -50000 }), 0, []],
    [
      'a credit card payment',
      tx({
        category: 'LOAN_PAYMENTS',
        categoryDetailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT',
        amountCents: -68420,
      }),
      0,
      [],
    ],
    [
      'a mortgage payment',
      tx({
        category: 'LOAN_PAYMENTS',
        categoryDetailed: 'LOAN_PAYMENTS_MORTGAGE_PAYMENT',
        amountCents: -210000,
      }),
      210000,
      [{ category: 'LOAN_PAYMENTS', cents: 210000 }],
    ],
    [
      'a paired purchase',
      tx({ category: 'GENERAL_MERCHANDISE', paired: true, amountCents: -3000 }),
      0,
      [],
    ],
  ])('%s spends %i', (_name, subject, cents, parts) => {
    expect(spendingCents(subject)).toBe(cents);
    expect(spendingByCategory(subject)).toEqual(parts);
  });
});
