import { describe, expect, it } from 'vitest';
import type { CategorySummary, Rule } from './types';
import {
  deleteConsequence,
  routedPercent,
  routingFigures,
  routingLine,
  routingPreview,
} from './wording';

const rule = (id: string, category: string, matchCount: number): Rule => ({
  id,
  merchantKey: id,
  label: id,
  category,
  matchCount,
});
const summary = (name: string, transactionCount: number, ruleCount: number): CategorySummary => ({
  name,
  custom: false,
  transactionCount,
  ruleCount,
});

describe('the header line', () => {
  it('counts rules, the transactions they route, all transactions and categories without a rule', () => {
    const figures = routingFigures(
      [rule('a', 'Dining', 20), rule('b', 'Dining', 5)],
      [summary('Dining', 60, 2), summary('RENT', 40, 0), summary('Pets', 20, 0)],
    );
    expect(figures).toEqual({ rules: 2, routed: 25, total: 120, unruled: 2 });
    expect(routingLine(figures)).toBe(
      '2 rules route 25 of 120 transactions automatically. 2 categories have no rule.',
    );
    expect(routedPercent(figures)).toBe(21);
  });

  it.each([
    [
      { rules: 1, routed: 7, total: 90, unruled: 0 },
      '1 rule routes 7 of 90 transactions automatically.',
    ],
    [
      { rules: 1, routed: 7, total: 90, unruled: 1 },
      '1 rule routes 7 of 90 transactions automatically. 1 category has no rule.',
    ],
    [
      { rules: 3, routed: 1204, total: 2500, unruled: 12 },
      '3 rules route 1,204 of 2,500 transactions automatically. 12 categories have no rule.',
    ],
  ])('%o reads %j', (figures, line) => {
    expect(routingLine(figures)).toBe(line);
  });

  it.each([
    [25, 120, 21],
    [1, 8, 13], // 12.5 rounds up
    [0, 120, 0],
    [120, 120, 100],
    [0, 0, 0],
    [3, 0, 0],
  ])('%i of %i routed fills %i%%', (routed, total, percent) => {
    expect(routedPercent({ rules: 1, routed, total, unruled: 0 })).toBe(percent);
  });
});

describe('the consequence of deleting a category', () => {
  it.each([
    [3, 1, '3 transactions revert to their Plaid category, and 1 rule is deleted.'],
    [1, 0, '1 transaction reverts to its Plaid category.'],
    [0, 2, '2 rules are deleted.'],
    [1, 1, '1 transaction reverts to its Plaid category, and 1 rule is deleted.'],
    [0, 0, 'Nothing is using it.'],
  ])('%i transactions and %i rules', (transactionCount, ruleCount, text) => {
    expect(deleteConsequence({ transactionCount, ruleCount })).toBe(text);
  });
});

describe('the routing preview', () => {
  it.each([
    [
      { label: 'Blue Bottle Coffee', transactionCount: 14 },
      'FOOD_AND_DRINK',
      'Categorizes 14 existing transactions as Food and drink, and every new one from Blue Bottle Coffee.',
    ],
    [
      { label: 'Chewy', transactionCount: 1 },
      'Pets',
      'Categorizes 1 existing transaction as Pets, and every new one from Chewy.',
    ],
  ])('%o into %s', (merchant, category, text) => {
    expect(routingPreview(merchant, category)).toBe(text);
  });
});
