import { describe, expect, it } from 'vitest';
import { pageButtons, pageCount, showingText } from './pages';

describe('page buttons', () => {
  it.each([
    [7, 20, [1, 'gap', 6, 7, 8, 'gap', 20]],
    [1, 20, [1, 2, 3, 'gap', 20]],
    [20, 20, [1, 'gap', 18, 19, 20]],
    [4, 6, [1, 2, 3, 4, 5, 6]],
    [3, 7, [1, 2, 3, 4, 'gap', 7]],
    [5, 7, [1, 'gap', 4, 5, 6, 7]],
    [1, 0, []],
  ])('page %i of %i', (current, count, buttons) => {
    expect(pageButtons(current, count)).toEqual(buttons);
  });
});

describe('paging figures', () => {
  it.each([
    [1, 50, 51, 2, 'Showing 1–50 of 51'],
    [2, 50, 51, 2, 'Showing 51–51 of 51'],
    [25, 50, 1234, 25, 'Showing 1,201–1,234 of 1,234'],
  ])('page %i of size %i over %i rows', (page, size, total, pages, text) => {
    expect(pageCount(total, size)).toBe(pages);
    expect(showingText(page, size, total)).toBe(text);
  });
});
