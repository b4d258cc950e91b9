import { describe, expect, it } from 'vitest';
import { anchorMonth, chooseDay, dayMark, markedSpan, monthWeeks, rangeText } from './range';

const EMPTY = { from: '', to: '' };

describe('choosing days of a custom range', () => {
  it.each([
    ['a first day starts the range', EMPTY, '2025-05-20', { from: '2025-05-20', to: '' }],
    [
      'a later day ends it',
      { from: '2025-05-03', to: '' },
      '2025-05-20',
      { from: '2025-05-03', to: '2025-05-20' },
    ],
    [
      'a day before the start is reversed',
      { from: '2025-05-20', to: '' },
      '2025-05-03',
      { from: '2025-05-03', to: '2025-05-20' },
    ],
    [
      'the start again makes a one-day range',
      { from: '2025-05-20', to: '' },
      '2025-05-20',
      { from: '2025-05-20', to: '2025-05-20' },
    ],
    [
      'a day after a full range starts anew',
      { from: '2025-05-03', to: '2025-05-20' },
      '2025-04-01',
      { from: '2025-04-01', to: '' },
    ],
    [
      'an end alone is no start',
      { from: '', to: '2025-05-20' },
      '2025-05-03',
      { from: '2025-05-03', to: '' },
    ],
  ])('%s', (_, range, day, expected) => {
    expect(chooseDay(range, day)).toEqual(expected);
  });

  it('previews a start and a hovered earlier day the right way round', () => {
    const span = markedSpan({ from: '2025-05-20', to: '' }, '2025-05-03');
    expect(span).toEqual({ start: '2025-05-03', end: '2025-05-20' });
    expect(
      ['2025-05-02', '2025-05-03', '2025-05-10', '2025-05-20'].map((d) => dayMark(d, span)),
    ).toEqual([
      { start: false, end: false, inRange: false },
      { start: true, end: false, inRange: false },
      { start: false, end: false, inRange: true },
      { start: false, end: true, inRange: false },
    ]);
    // Without a hover only the start is marked, as both ends.
    expect(markedSpan({ from: '2025-05-20', to: '' }, null)).toEqual({
      start: '2025-05-20',
      end: '2025-05-20',
    });
    // A full range ignores the hover.
    expect(markedSpan({ from: '2025-05-03', to: '2025-05-20' }, '2025-06-01')).toEqual({
      start: '2025-05-03',
      end: '2025-05-20',
    });
  });
});

describe('range text', () => {
  it.each([
    [EMPTY, 'Pick dates'],
    [{ from: '', to: '2025-03-04' }, 'Pick dates'],
    [{ from: '2025-03-04', to: '' }, 'Mar 4 → …'],
    [{ from: '2025-03-04', to: '2025-03-20' }, 'Mar 4 – Mar 20'],
    [{ from: '2024-12-20', to: '2025-01-03' }, 'Dec 20, 2024 – Jan 3, 2025'],
  ])('%j reads %j', (range, text) => {
    expect(rangeText(range)).toBe(text);
  });
});

describe('the calendar', () => {
  it('opens on the range’s month, else on the month before the current one', () => {
    expect(anchorMonth({ from: '2024-12-20', to: '2025-01-03' }, '2025-03-10')).toBe('2024-12');
    expect(anchorMonth({ from: '', to: '2025-01-03' }, '2025-03-10')).toBe('2025-01');
    expect(anchorMonth(EMPTY, '2025-01-10')).toBe('2024-12');
  });

  it('lays out weeks from Sunday with blanks around the month', () => {
    // March 2025 starts on a Saturday and ends on a Monday: six weeks.
    const weeks = monthWeeks('2025-03');
    expect(weeks).toHaveLength(6);
    expect(weeks[0]).toEqual([null, null, null, null, null, null, '2025-03-01']);
    expect(weeks[5]).toEqual(['2025-03-30', '2025-03-31', null, null, null, null, null]);
    // February 2026 starts on a Sunday and fills exactly four weeks.
    expect(monthWeeks('2026-02').flat()).toHaveLength(28);
    expect(monthWeeks('2026-02')[0]?.[0]).toBe('2026-02-01');
  });
});
