import { describe, expect, it } from 'vitest';
import {
  filterCategories,
  groupCategories,
  moveTargets,
  rulesInto,
  selectedCategory,
} from './catalog';
import type { CategorySummary, Rule } from './types';

const cat = (name: string, custom = false): CategorySummary => ({
  name,
  custom,
  transactionCount: 0,
  ruleCount: 0,
});
const rule = (label: string, category: string, matchCount = 1): Rule => ({
  id: label,
  merchantKey: label.toLowerCase(),
  label,
  category,
  matchCount,
});

const summaries = [
  cat('TRAVEL'),
  cat('Dining', true),
  cat('FOOD_AND_DRINK'),
  cat('pets', true),
  cat('ENTERTAINMENT'),
  cat('Home Projects', true),
];
const rules = [rule('Blue Bottle Coffee', 'Dining'), rule('Netflix', 'ENTERTAINMENT')];

const names = (list: readonly CategorySummary[]) => list.map((s) => s.name);

describe('the category index', () => {
  it.each([
    // "Dining" does not contain the text, but a merchant routed into it does.
    ['coffee', ['Dining']],
    ['  COFFEE ', ['Dining']],
    // Labels, not codes, are searched: FOOD_AND_DRINK reads "Food and drink".
    ['food and', ['FOOD_AND_DRINK']],
    ['food_and', []],
    ['in', ['Dining', 'FOOD_AND_DRINK', 'ENTERTAINMENT']],
    ['netflix', ['ENTERTAINMENT']],
    ['', names(summaries)],
    ['   ', names(summaries)],
  ])('searching %j keeps %j', (search, kept) => {
    expect(names(filterCategories(summaries, rules, search))).toEqual(kept);
  });

  it('groups the household categories before Plaid ones, each by label', () => {
    expect(groupCategories(summaries).map((g) => [g.title, names(g.categories)])).toEqual([
      ['Yours', ['Dining', 'Home Projects', 'pets']],
      ['From Plaid', ['ENTERTAINMENT', 'FOOD_AND_DRINK', 'TRAVEL']],
    ]);
    expect(groupCategories([cat('TRAVEL')]).map((g) => g.title)).toEqual(['From Plaid']);
    expect(groupCategories([])).toEqual([]);
  });
});

describe('the selected category', () => {
  it.each([
    ['the chosen one while it exists', summaries, 'TRAVEL', 'TRAVEL'],
    ['the first custom one by label after the chosen one is deleted', summaries, 'Gone', 'Dining'],
    ['the first custom one with nothing chosen', summaries, null, 'Dining'],
    [
      'the first Plaid one without custom ones',
      [cat('TRAVEL'), cat('ENTERTAINMENT')],
      'Dining',
      'ENTERTAINMENT',
    ],
    ['none without categories', [], 'Dining', null],
  ])('is %s', (_case, list, chosen, expected) => {
    expect(selectedCategory(list, chosen)?.name ?? null).toBe(expected);
  });
});

describe('rules of a category', () => {
  it('are ordered by matches, then by merchant', () => {
    const list = [
      rule('Chipotle', 'Dining', 4),
      rule('Blue Bottle Coffee', 'Dining', 12),
      rule('Amazon', 'Dining', 4),
      rule('Netflix', 'ENTERTAINMENT', 40),
    ];
    expect(rulesInto(list, 'Dining').map((r) => r.label)).toEqual([
      'Blue Bottle Coffee',
      'Amazon',
      'Chipotle',
    ]);
  });

  it('move to their own category first, then every other one once, as labels', () => {
    expect(moveTargets(rule('Netflix', 'ENTERTAINMENT'), summaries)).toEqual([
      { value: 'ENTERTAINMENT', label: 'Entertainment' },
      { value: 'Dining', label: 'Dining' },
      { value: 'FOOD_AND_DRINK', label: 'Food and drink' },
      { value: 'Home Projects', label: 'Home Projects' },
      { value: 'pets', label: 'pets' },
      { value: 'TRAVEL', label: 'Travel' },
    ]);
  });
});
