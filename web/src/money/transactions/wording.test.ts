import { describe, expect, it } from 'vitest';
import { rowActions } from './actions';
import {
  accountLabel,
  initialsOf,
  reviewLinkText,
  summaryLabels,
  uncategorizedLines,
} from './wording';

describe('initials', () => {
  it.each([
    ['Blue Bottle Coffee', null, 'BB'],
    ["Trader Joe's", null, 'TJ'],
    ['Netflix', null, 'NE'],
    [null, 'ACH 4471 payroll', 'AP'],
    ['7-Eleven', null, 'EL'],
    ['  élan vital ', null, 'ÉV'],
    [null, 'x', 'X'],
  ])('%j / %j gives %j', (merchantName, name, initials) => {
    expect(initialsOf({ merchantName, name: name ?? 'unused' })).toBe(initials);
  });
});

describe('row wording', () => {
  it('writes accounts with their mask, and the review link in the singular or plural', () => {
    expect(accountLabel('Everyday Checking', '0000')).toBe('Everyday Checking ···0000');
    expect(accountLabel('Wallet Cash', null)).toBe('Wallet Cash');
    expect(reviewLinkText(1)).toBe('1 transfer needs review →');
    expect(reviewLinkText(3)).toBe('3 transfers need review →');
  });

  it('labels a loan account’s summary as its balance change', () => {
    expect(summaryLabels(true)).toEqual({
      heading: 'Balance change',
      inLabel: 'Paid to loan',
      outLabel: 'Interest & charges',
    });
    expect(summaryLabels(false)).toEqual({ heading: 'Net flow', inLabel: 'In', outLabel: 'Out' });
    expect(uncategorizedLines(3, 12345)).toEqual([
      '3 uncategorized',
      '$123.45 spent without a category.',
    ]);
  });
});

describe('row actions', () => {
  const plain = { splits: [], userCategory: null, merchantKey: 'shell' };
  const labels = (...args: Parameters<typeof rowActions>) =>
    rowActions(...args).map((a) => a.label);

  it.each([
    [
      'an unsplit row with a merchant',
      plain,
      ['Change category…', 'Always categorize…', 'Hide from ledger', 'View details'],
    ],
    [
      'a row categorised by hand',
      { ...plain, userCategory: 'Pets' },
      [
        'Change category…',
        'Reset to Plaid category',
        'Always categorize…',
        'Hide from ledger',
        'View details',
      ],
    ],
    [
      'a row without a merchant key',
      { ...plain, merchantKey: null },
      ['Change category…', 'Hide from ledger', 'View details'],
    ],
    [
      'a split row',
      { ...plain, userCategory: 'Pets', splits: [{ category: null, amountCents: -100 }] },
      ['Edit split…', 'Hide from ledger', 'View details'],
    ],
  ])('%s', (_, row, expected) => {
    expect(labels(row, false)).toEqual(expected);
    expect(labels(row, true)).toEqual(['View details']);
  });
});
