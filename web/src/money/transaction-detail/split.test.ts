import { describe, expect, it } from 'vitest';
import {
  partCents,
  remainderCents,
  signedParts,
  splitProblem,
  startingParts,
  statusText,
  type EditedPart,
} from './split';

const parts = (...amounts: string[]): EditedPart[] =>
  amounts.map((amount) => ({ category: null, amount }));

describe('split editor rules', () => {
  it.each<[string, number, EditedPart[], string, string | null]>([
    ['$30 and $20 of −$50', -5000, parts('30', '20'), 'All $50.00 allocated', null],
    [
      '$30 and $30 of −$50',
      -5000,
      parts('30', '30'),
      '$10.00 over',
      'Parts must add up to the transaction amount',
    ],
    [
      '$30 of −$50 and an empty part',
      -5000,
      parts('30', ''),
      '$20.00 left to allocate',
      'Every part needs an amount',
    ],
    [
      'a thousands separator',
      -100_000,
      parts('1,000', '0'),
      '$1,000.00 left to allocate',
      'Every part needs an amount',
    ],
    ['a single part', -5000, parts('50'), 'All $50.00 allocated', 'A split needs at least 2 parts'],
    ['no parts', -5000, [], '$50.00 left to allocate', 'A split needs at least 2 parts'],
    ['cents on money in', 1999, parts('10.50', '9.49'), 'All $19.99 allocated', null],
    [
      'a minus typed on a part of money out',
      -5000,
      parts('-25', '25.00'),
      'All $50.00 allocated',
      null,
    ],
    [
      'text that is not a number',
      -5000,
      parts('abc', '50'),
      'All $50.00 allocated',
      'Every part needs an amount',
    ],
  ])('%s', (_, amountCents, edited, status, problem) => {
    expect(statusText(remainderCents(edited, amountCents), amountCents)).toBe(status);
    expect(splitProblem(signedParts(edited, amountCents), amountCents)).toBe(problem);
  });

  it('sends the parts with the transaction sign, in whole cents', () => {
    expect(signedParts(parts('30', '20'), -5000).map((p) => p.amountCents)).toEqual([-3000, -2000]);
    expect(signedParts(parts('0.285', '.5'), 100).map((p) => p.amountCents)).toEqual([29, 50]);
    // Only plain decimals: what JavaScript also reads as a number is not an amount.
    for (const text of ['Infinity', '0x14', '1e2', '0b11', '1,000', '1.2.3', '.'])
      expect(partCents(text), text).toBe(0);
  });

  it('a part of the other direction is refused before the sum', () => {
    expect(
      splitProblem(
        [
          { category: null, amountCents: -6000 },
          { category: null, amountCents: 1000 },
        ],
        -5000,
      ),
    ).toBe('Every part must match the transaction direction');
  });

  it('starts from the existing parts, or the whole amount and an empty part', () => {
    expect(startingParts({ splits: [], category: 'FOOD_AND_DRINK', amountCents: -5000 })).toEqual([
      { category: 'FOOD_AND_DRINK', amount: '50.00' },
      { category: null, amount: '' },
    ]);
    expect(
      startingParts({
        splits: [
          { category: 'Kids', amountCents: -3005 },
          { category: null, amountCents: -1995 },
        ],
        category: null,
        amountCents: -5000,
      }),
    ).toEqual([
      { category: 'Kids', amount: '30.05' },
      { category: null, amount: '19.95' },
    ]);
  });
});
