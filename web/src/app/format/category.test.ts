import { describe, expect, it } from 'vitest';
import { categoryLabel } from './category';

describe('categoryLabel', () => {
  it.each([
    ['FOOD_AND_DRINK', 'Food and drink'],
    ['GROCERIES', 'Groceries'],
    ['GROCERIES2', 'Groceries2'],
    ['RENT_AND_UTILITIES_2', 'Rent and utilities 2'],
    ['A', 'A'],
    // user categories stay as typed
    ['Food_and_drink', 'Food_and_drink'],
    ['A__B', 'A__B'],
    ['_FOOD', '_FOOD'],
    ['FOOD_', 'FOOD_'],
    ['FOOD AND DRINK', 'FOOD AND DRINK'],
    ['Coffee shops', 'Coffee shops'],
    ['', 'Uncategorized'],
    [null, 'Uncategorized'],
    [undefined, 'Uncategorized'],
  ])('%j is %j', (category, label) => {
    expect(categoryLabel(category)).toBe(label);
  });
});
