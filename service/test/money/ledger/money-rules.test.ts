import { describe, expect, it } from 'vitest';
import { categoryLabel, isTransfer, spendingByCategory, spendingOf, summarize, type RuleInput } from '../../../src/money/ledger/money-rules.js';
import { merchantKeyOf } from '../../../src/demo/transaction-generator.js';

const tx = (amountCents: number, category: string | null, extra: Partial<RuleInput> = {}): RuleInput => ({
  amountCents,
  category,
  categoryDetailed: null,
  paired: false,
  splits: [],
  ...extra,
});
const transferOf = (t: RuleInput) => isTransfer({ ...t, split: t.splits.length > 0 });

describe('transfer rule', () => {
  it.each<[string, RuleInput, boolean]>([
    ['TRANSFER_OUT with any detailed code', tx(-5000, 'TRANSFER_OUT', { categoryDetailed: 'TRANSFER_OUT_SAVINGS' }), true],
    ['TRANSFER_IN', tx(5000, 'TRANSFER_IN'), true],
    ['a card payment', tx(-5000, 'LOAN_PAYMENTS', { categoryDetailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT' }), true],
    ['another loan paid', tx(-5000, 'LOAN_PAYMENTS', { categoryDetailed: 'LOAN_PAYMENTS_OTHER_PAYMENT' }), true],
    ['a mortgage payment', tx(-5000, 'LOAN_PAYMENTS', { categoryDetailed: 'LOAN_PAYMENTS_MORTGAGE_PAYMENT' }), false],
    ['LOAN_PAYMENTS without a detailed code', tx(-5000, 'LOAN_PAYMENTS'), false],
    ['a card-payment code under another category', tx(-5000, 'GENERAL_SERVICES', { categoryDetailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT' }), false],
    ['a split TRANSFER_IN', tx(5000, 'TRANSFER_IN', { splits: [{ category: 'TRANSFER_IN', amountCents: 5000 }] }), false],
    ['a paired split TRANSFER_IN', tx(5000, 'TRANSFER_IN', { paired: true, splits: [{ category: 'INCOME', amountCents: 5000 }] }), true],
    ['a paired purchase', tx(-5000, 'FOOD_AND_DRINK', { paired: true }), true],
    ['no category', tx(-5000, null), false],
  ])('%s: %s', (_name, t, expected) => {
    expect(transferOf(t)).toBe(expected);
  });
});

describe('spending rule', () => {
  it.each<[string, RuleInput, number, Array<{ category: string | null; cents: number }>]>([
    ['a refund of +$20', tx(2000, 'FOOD_AND_DRINK'), 0, []],
    ['a zero amount', tx(0, 'FOOD_AND_DRINK'), 0, []],
    ['a transfer out', tx(-40000, 'TRANSFER_OUT'), 0, []],
    ['a purchase', tx(-1250, 'FOOD_AND_DRINK'), 1250, [{ category: 'FOOD_AND_DRINK', cents: 1250 }]],
    [
      '-$50 split into Dining -$30 and uncategorised -$20',
      tx(-5000, 'FOOD_AND_DRINK', { splits: [{ category: 'Dining', amountCents: -3000 }, { category: null, amountCents: -2000 }] }),
      5000,
      [
        { category: 'Dining', cents: 3000 },
        { category: null, cents: 2000 },
      ],
    ],
  ])('%s', (_name, t, spending, byCategory) => {
    expect(spendingOf(t)).toBe(spending);
    expect(spendingByCategory(t)).toEqual(byCategory);
  });
});

describe('summarize', () => {
  it('counts transfers, in, out, the top four spending categories and the uncategorised parts', () => {
    const summary = summarize(
      [
        { category: 'TRANSFER_OUT', categoryDetailed: null, split: false, paired: false, count: 2, inCents: 0, outCents: 30000 },
        { category: 'INCOME', categoryDetailed: null, split: false, paired: false, count: 1, inCents: 250000, outCents: 0 },
        { category: 'FOOD_AND_DRINK', categoryDetailed: null, split: false, paired: false, count: 3, inCents: 500, outCents: 9000 },
        { category: 'TRAVEL', categoryDetailed: null, split: false, paired: false, count: 1, inCents: 0, outCents: 12000 },
        { category: 'RENT_AND_UTILITIES', categoryDetailed: null, split: false, paired: false, count: 1, inCents: 0, outCents: 150000 },
        { category: 'MEDICAL', categoryDetailed: null, split: false, paired: false, count: 1, inCents: 0, outCents: 100 },
        { category: null, categoryDetailed: null, split: false, paired: false, count: 2, inCents: 1000, outCents: 700 },
        { category: null, categoryDetailed: null, split: false, paired: true, count: 1, inCents: 0, outCents: 400 },
        { category: 'GENERAL_MERCHANDISE', categoryDetailed: null, split: true, paired: false, count: 1, inCents: 0, outCents: 5000 },
      ],
      [
        { category: 'FOOD_AND_DRINK', paired: false, outflow: true, transactions: 1, cents: -3000 },
        { category: null, paired: false, outflow: true, transactions: 1, cents: -2000 },
      ],
    );
    expect(summary).toEqual({
      inCents: 251500,
      outCents: 176800,
      netCents: 251500 - 176800,
      count: 13,
      transferCents: 30400,
      // FOOD_AND_DRINK 9000 + a 3000 part ties with TRAVEL: by name. GENERAL_MERCHANDISE is split,
      // so only its parts count.
      topCategories: [
        { category: 'RENT_AND_UTILITIES', cents: 150000 },
        { category: 'FOOD_AND_DRINK', cents: 12000 },
        { category: 'TRAVEL', cents: 12000 },
        { category: 'MEDICAL', cents: 100 },
      ],
      uncategorizedCount: 3,
      uncategorizedOutCents: 2700,
    });
  });
});

describe('labels and merchant keys', () => {
  it.each<[string | null, string]>([
    [null, 'Uncategorized'],
    ['FOOD_AND_DRINK', 'Food and drink'],
    ['INCOME', 'Income'],
    ['Home Projects', 'Home Projects'],
    ['Pets_and_more', 'Pets_and_more'],
  ])('categoryLabel(%s) is %s', (category, label) => {
    expect(categoryLabel(category)).toBe(label);
  });

  it.each<[string, string | null]>([
    ['Blue Bottle Coffee', 'blue-bottle-coffee'],
    ["Trader Joe's", 'trader-joe-s'],
    ['City Power & Light', 'city-power-light'],
    ['  7-Eleven!! ', '7-eleven'],
    ['Café Olé', 'café-olé'],
    ['***', null],
  ])('merchantKeyOf(%s) is %s', (name, key) => {
    expect(merchantKeyOf(name)).toBe(key);
  });
});
