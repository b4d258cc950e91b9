import { describe, expect, it } from 'vitest';
import { typeAheadIndex } from './typeAhead';

const labels = ['Fees', 'Food', 'Fuel', 'garden', 'Gifts'];

describe('typeAheadIndex', () => {
  it.each([
    ['one letter: the next label after the current one', 0, 'f', 1],
    ['one letter wraps round', 2, 'f', 0],
    ['case does not matter', -1, 'G', 3],
    ['the same letter twice still steps', 1, 'ff', 2],
    ['a prefix stays on the current label while it matches', 1, 'fo', 1],
    ['a prefix moves on when the current label stops matching', 0, 'fu', 2],
    ['nothing matches', 0, 'x', -1],
    ['nothing typed', 0, '', -1],
  ])('%s', (_, from, query, expected) => {
    expect(typeAheadIndex(labels, from, query)).toBe(expected);
  });
});
