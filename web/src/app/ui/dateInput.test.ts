import { describe, expect, it } from 'vitest';
import { monthGrid, normalizedDateText, parseDateText, signedAmount } from './dateInput';

describe('typed dates', () => {
  it.each([
    ['2024-03-04', '2024-03-04'],
    [' 2024-3-4 ', '2024-03-04'],
    ['3/4/2024', '2024-03-04'],
    ['12/31/1999', '1999-12-31'],
    ['2024-02-29', '2024-02-29'],
    ['2023-02-29', null],
    ['2/30/2024', null],
    ['2024-13-01', null],
    ['0050-01-01', '0050-01-01'],
    ['24-03-04', null],
    ['3/4/24', null],
    ['2024/03/04', null],
    ['', null],
  ])('%j reads as %j', (text, day) => {
    expect(parseDateText(text)).toBe(day);
  });

  it('puts the canonical form back on leaving, and leaves what is not a date as typed', () => {
    expect(normalizedDateText('3/4/2024')).toBe('2024-03-04');
    expect(normalizedDateText(' 2024-03-04 ')).toBe(' 2024-03-04 ');
    expect(normalizedDateText('2023-02-29')).toBe('2023-02-29');
    expect(normalizedDateText('soon')).toBe('soon');
  });
});

describe('the month grid', () => {
  it('starts on Sunday with blanks before the first day and fills the last week', () => {
    // February 2024 (leap year) starts on a Thursday.
    const february = monthGrid(2024, 1);
    expect(february[0]).toEqual([null, null, null, null, 1, 2, 3]);
    expect(february.at(-1)).toEqual([25, 26, 27, 28, 29, null, null]);
    expect(february.flat().filter((day) => day !== null)).toHaveLength(29);
  });

  it.each([
    // year, month index, weeks, days
    [2023, 1, 5, 28],
    [2100, 1, 5, 28], // not a leap year; 1 Feb 2100 is a Monday
    [2000, 1, 5, 29],
    [2026, 1, 4, 28], // February 2026 starts on a Sunday: four whole weeks
    [2026, 10, 5, 30], // November 2026 starts on a Sunday
  ])('%i-%i has %i weeks and %i days', (year, month, weeks, days) => {
    const grid = monthGrid(year, month);
    expect(grid).toHaveLength(weeks);
    expect(grid.every((week) => week.length === 7)).toBe(true);
    expect(grid.flat().filter((day) => day !== null)).toHaveLength(days);
  });

  it('starts a month that begins on Sunday in the first cell', () => {
    expect(monthGrid(2026, 10)[0]).toEqual([1, 2, 3, 4, 5, 6, 7]);
  });
});

describe('directions', () => {
  it('makes money out negative', () => {
    expect(signedAmount(1_250, 'OUT')).toBe(-1_250);
    expect(signedAmount(1_250, 'IN')).toBe(1_250);
  });
});
