import { afterAll, describe, expect, it } from 'vitest';
import {
  addDays,
  addMonths,
  dayOfMonth,
  daysInMonth,
  localDateKey,
  monthKey,
  monthRange,
  monthTitle,
  rangeStart,
  shortDate,
} from './dates';

// A zone with daylight-saving changes, so day arithmetic done in local time would show.
// Set before the case tables below build their dates.
const savedZone = process.env.TZ;
process.env.TZ = 'America/New_York';
afterAll(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

describe('localDateKey', () => {
  it.each([
    [new Date(2026, 2, 5, 0, 0), '2026-03-05'],
    [new Date(2026, 2, 5, 23, 59), '2026-03-05'],
    [new Date(2025, 11, 31, 23, 30), '2025-12-31'],
    // 02:30 UTC on March 6 is still March 5 in New York.
    ['2026-03-06T02:30:00Z', '2026-03-05'],
    [Date.UTC(2026, 0, 1, 12), '2026-01-01'],
  ])('%s is %s', (moment, day) => {
    expect(localDateKey(moment)).toBe(day);
  });
});

describe('addDays', () => {
  it.each([
    ['2026-03-05', 1, '2026-03-06'],
    ['2026-01-31', 1, '2026-02-01'],
    ['2025-12-31', 1, '2026-01-01'],
    ['2026-01-01', -1, '2025-12-31'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2023-02-28', 1, '2023-03-01'],
    ['2026-03-05', 0, '2026-03-05'],
    ['2026-03-05', 365, '2027-03-05'],
    // daylight-saving changes in New York: 8 March and 1 November 2026
    ['2026-03-07', 1, '2026-03-08'],
    ['2026-03-08', 1, '2026-03-09'],
    ['2026-11-01', 1, '2026-11-02'],
    ['2026-11-02', -1, '2026-11-01'],
    ['2026-11-10', -10, '2026-10-31'],
  ])('%s %+d is %s', (day, n, result) => {
    expect(addDays(day, n)).toBe(result);
  });
});

describe('rangeStart', () => {
  it.each([
    ['1m', '2026-03-05', '2026-02-03'],
    ['3m', '2026-03-05', '2025-12-05'],
    ['1y', '2026-03-05', '2025-03-05'],
    ['1y', '2025-03-01', '2024-03-01'],
  ] as const)('%s before %s is %s', (range, today, start) => {
    expect(rangeStart(range, today)).toBe(start);
  });
});

describe('months', () => {
  it.each([
    ['2025-11', 3, '2026-02'],
    ['2025-12', 1, '2026-01'],
    ['2026-01', -1, '2025-12'],
    ['2026-03', -15, '2024-12'],
    ['2026-03', 0, '2026-03'],
    ['2026-03', 24, '2028-03'],
  ])('addMonths(%s, %d) is %s', (month, n, result) => {
    expect(addMonths(month, n)).toBe(result);
  });

  it.each([
    ['2024-02', 29],
    ['2023-02', 28],
    ['2000-02', 29],
    ['2100-02', 28],
    ['2026-04', 30],
    ['2026-12', 31],
  ])('daysInMonth(%s) is %d', (month, days) => {
    expect(daysInMonth(month)).toBe(days);
  });

  it('monthKey, dayOfMonth and monthRange', () => {
    expect(monthKey('2026-03-05')).toBe('2026-03');
    expect(dayOfMonth('2026-03-05')).toBe(5);
    expect(dayOfMonth('2026-03-31')).toBe(31);
    expect(monthRange('2024-02')).toEqual({ from: '2024-02-01', to: '2024-02-29' });
    expect(monthRange('2026-11')).toEqual({ from: '2026-11-01', to: '2026-11-30' });
  });
});

describe('names', () => {
  it.each([
    ['2026-03-05', 'Mar 5'],
    ['2026-09-30', 'Sep 30'],
    ['2026-12-01', 'Dec 1'],
    ['2026-01-10', 'Jan 10'],
  ])('shortDate(%s) is %s', (day, text) => {
    expect(shortDate(day)).toBe(text);
  });

  it.each([
    [2026, 0, 'January 2026'],
    [2026, 8, 'September 2026'],
    [2025, 11, 'December 2025'],
    [2025, 12, 'January 2026'],
    [2026, -1, 'December 2025'],
  ])('monthTitle(%d, %d) is %s', (year, month, text) => {
    expect(monthTitle(year, month)).toBe(text);
  });
});
