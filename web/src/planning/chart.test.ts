import { describe, expect, it } from 'vitest';
import { linePath, nearest } from './chart';

describe('chart helpers', () => {
  it.each([
    [5, 0],
    [14, 1],
    [15, 1],
    [16, 2],
    [19, 2],
    [-3, 0],
    [99, 2],
  ])('hovers the point nearest to x = %d (the first on ties)', (x, index) => {
    expect(nearest([0, 10, 20], x)).toBe(index);
  });

  it('draws a path through the points with two decimals', () => {
    expect(linePath([0, 10.5], [1, 2.345])).toBe('M0.00,1.00L10.50,2.35');
    expect(linePath([], [])).toBe('');
  });
});
