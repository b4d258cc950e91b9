import { describe, expect, it } from 'vitest';
import { addDays } from '../../../src/platform/days.js';
import { goalFigures, poolTrend, type GoalInput, type PoolPoint } from '../../../src/planning/savings/rules.js';

/** `days` daily points from 2027-01-01, the value of day x given by `value`. */
const line = (days: number, value: (x: number) => number): PoolPoint[] =>
  Array.from({ length: days }, (_, x) => ({ date: addDays('2027-01-01', x), cents: value(x) }));

describe('pool trend', () => {
  it.each([
    ['29 days are not enough', line(29, (x) => 1_000 + 50 * x), null, null],
    ['30 days give the slope: 50 a day, 1,521.875 a month', line(30, (x) => 1_000 + 50 * x), 50, 1_522],
    ['a flat pool trends at zero', line(45, () => 250_000), 0, 0],
    ['a shrinking pool: -20 a day, -608.75 a month rounds up to -609', line(30, (x) => 5_000 - 20 * x), -20, -609],
    // Gaps count by calendar distance: the same line with every other day missing.
    ['days are placed by date, not by index', line(60, (x) => 7 * x).filter((_, x) => x % 2 === 0), 7, 213],
  ])('%s', (_, points, slope, monthly) => {
    const trend = poolTrend(points);
    expect(trend.historyDays).toBe(points.length);
    expect(trend.slope === null ? null : Math.round(trend.slope * 1e6) / 1e6).toBe(slope);
    expect(trend.observedMonthlyCents).toBe(monthly);
  });

  it('gives no trend when every point shares one day', () => {
    const points = Array.from({ length: 30 }, (_, i) => ({ date: '2027-01-01', cents: i }));
    expect(poolTrend(points).slope).toBeNull();
  });
});

const goal = (id: string, targetCents: number, targetDate: string | null, position: number): GoalInput => ({
  id,
  name: id,
  targetCents,
  targetDate,
  position,
});
const TODAY = '2027-02-10';

describe('goal figures', () => {
  it('fills goals in position order; the second gets nothing until the first is full', () => {
    // Given out of order: position decides.
    const { goals, allocatedCents, unallocatedCents } = goalFigures(
      [goal('second', 400_000, null, 1), goal('first', 1_000_000, null, 0)],
      1_000_000,
      null,
      TODAY,
    );
    expect(goals.map((g) => [g.id, g.allocatedCents, g.remainingCents, g.complete, g.projectedDate])).toEqual([
      ['first', 1_000_000, 0, true, TODAY],
      ['second', 0, 400_000, false, null],
    ]);
    expect([allocatedCents, unallocatedCents]).toEqual([1_000_000, 0]);
  });

  it('allots nothing from a negative pool and leaves nothing free', () => {
    const { goals, allocatedCents, unallocatedCents } = goalFigures([goal('a', 5_000, null, 0)], -20_000, 10, TODAY);
    expect(goals[0]).toMatchObject({ allocatedCents: 0, remainingCents: 5_000, complete: false });
    expect([allocatedCents, unallocatedCents]).toEqual([0, 0]);
  });

  it('projects from the cumulative targets and the slope, and judges the target dates', () => {
    // Pool 100,000 growing 50 a day. B needs 3,000 more: 60 days, 2027-04-11. Its date is 79 days
    // out: 3,000 / (79 / 30.4375) = 1,155.85, so 1,156 a month. C's date is today: the whole
    // 10,000, and 13,000 beyond the pool is 260 days away, past its date.
    const { goals, unallocatedCents } = goalFigures(
      [goal('A', 60_000, '2027-01-01', 0), goal('B', 43_000, '2027-04-30', 1), goal('C', 10_000, TODAY, 2), goal('D', 1_000, null, 3)],
      100_000,
      50,
      TODAY,
    );
    expect(goals.map((g) => [g.id, g.allocatedCents, g.projectedDate, g.requiredMonthlyCents, g.onTrack])).toEqual([
      // Complete, so on track even with its date gone.
      ['A', 60_000, TODAY, 0, true],
      ['B', 40_000, '2027-04-11', 1_156, true],
      ['C', 0, '2027-10-28', 10_000, false],
      ['D', 0, '2027-11-17', null, null],
    ]);
    expect(unallocatedCents).toBe(0);
  });

  it.each([
    ['no trend', null],
    ['a flat trend', 0],
    ['a falling trend', -5],
  ])('gives no projected date, and no verdict, with %s', (_, slope) => {
    // 40,000 left over the 324 days to 2027-12-31: 40,000 × 30.4375 / 324 = 3,757.7.
    const { goals } = goalFigures([goal('a', 50_000, '2027-12-31', 0)], 10_000, slope, TODAY);
    expect(goals[0]).toMatchObject({ projectedDate: null, onTrack: null, requiredMonthlyCents: 3_758 });
  });

  it('gives no date for a projection past any calendar', () => {
    const { goals } = goalFigures([goal('a', 10_000_000_000, null, 0)], 0, 0.001, TODAY);
    expect(goals[0]!.projectedDate).toBeNull();
  });
});
