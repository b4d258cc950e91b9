import { describe, expect, it } from 'vitest';
import {
  cashFlowAxis,
  cashFlowBars,
  changeArrow,
  commitmentsGauge,
  defaultMonth,
  hasActivity,
  historyAxis,
  historyChart,
  keptPercent,
  labelAnchor,
  paceBar,
  paceDelta,
  paceFooter,
  pointsInRange,
  samplePoints,
} from './geometry';
import type { CashFlowMonth } from './types';

const point = (date: string, netCents: number) => ({
  date,
  netCents,
  assetCents: netCents,
  debtCents: 0,
});

describe('net-worth chart', () => {
  it('spreads points over the width and the height inside the padding', () => {
    const chart = historyChart(
      [point('2026-01-01', 100), point('2026-01-02', 300), point('2026-01-03', 200)],
      640,
    );
    expect(chart.xs).toEqual([0, 320, 640]);
    expect(chart.ys).toEqual([122, 8, 65]);
    expect(chart.referenceY).toBe(122);
  });

  it('draws two equal values flat at mid-height', () => {
    expect(historyChart([point('a', 5), point('b', 5)], 100).ys).toEqual([65, 65]);
  });

  it.each([
    [700, 'end'],
    [100, 'start'],
    [320, 'middle'],
  ] as const)('anchors a label at x %d by its %s', (x, anchor) => {
    expect(labelAnchor(x, 640)).toBe(anchor);
  });

  it.each([
    [
      'today last',
      [point('2026-06-18', 1), point('2026-06-19', 1), point('2026-06-20', 1)],
      ['Jun 18', 'Jun 19', 'Today'],
    ],
    ['an older last point', [point('2026-06-10', 1), point('2026-06-12', 1)], ['Jun 10', 'Jun 12']],
    [
      'four points take the middle at floor((n-1)/2)',
      [
        point('2026-06-01', 1),
        point('2026-06-02', 1),
        point('2026-06-03', 1),
        point('2026-06-04', 1),
      ],
      ['Jun 1', 'Jun 2', 'Jun 4'],
    ],
  ])('axis with %s', (_name, points, labels) => {
    expect(historyAxis(points, '2026-06-20')).toEqual(labels);
  });

  it('marks zero and rises up, falls down', () => {
    expect([changeArrow(0), changeArrow(5), changeArrow(-1)]).toEqual(['▲', '▲', '▼']);
  });
});

describe('sample preview', () => {
  const points = samplePoints();
  it('has 401 daily points from Aug 8, 2025 to Sep 12, 2026 by the sample formula', () => {
    expect(points).toHaveLength(401);
    expect(points[0]).toEqual({
      date: '2025-08-08',
      netCents: 3_200_000,
      debtCents: -900_000,
      assetCents: 4_100_000,
    });
    const last = points[400];
    if (!last) throw new Error('The sample has fewer than 401 points.');
    expect(last.date).toBe('2026-09-12');
    expect(last.netCents).toBe(
      3_200_000 + 1_600_000 + Math.round(45_000 * Math.sin(400 / 13) + 12_000 * Math.sin(80)),
    );
    expect(last.debtCents).toBe(-600_000);
  });

  it.each([
    ['1m', 31],
    ['3m', 91],
    ['1y', 366],
    ['all', 401],
  ] as const)('range %s keeps %d points', (range, count) => {
    expect(pointsInRange(points, range, '2026-09-12')).toHaveLength(count);
  });
});

describe('cash flow', () => {
  const month = (m: string, inCents: number, outCents: number, partial = false): CashFlowMonth => ({
    month: m,
    inCents,
    outCents,
    netCents: inCents - outCents,
    partial,
  });

  it('finds no activity when every month is zero, and defaults to the last whole month', () => {
    expect(hasActivity([month('2026-05', 0, 0), month('2026-06', 0, 0, true)])).toBe(false);
    expect(defaultMonth([month('2026-05', 1, 0), month('2026-06', 1, 0, true)])).toBe(0);
    expect(defaultMonth([month('2026-06', 1, 0, true)])).toBe(0);
  });

  it.each([
    [{ inCents: 1000, netCents: 250 }, 25],
    [{ inCents: 1000, netCents: -1 }, null],
    [{ inCents: 0, netCents: 0 }, null],
    [{ inCents: 800, netCents: 4 }, 1],
  ])('keeps %j: %s percent', (figures, kept) => {
    expect(keptPercent(figures)).toBe(kept);
  });

  it('draws bars from a half-height baseline scaled to the largest figure', () => {
    const { bars, baseline } = cashFlowBars(
      [month('2026-05', 1000, 500), month('2026-06', 250, 1000, true)],
      200,
    );
    expect(baseline).toBe(60);
    expect(bars[0]).toMatchObject({
      slotX: 0,
      slotWidth: 100,
      barX: 20,
      barWidth: 60,
      inY: 0,
      inHeight: 60,
      outHeight: 30,
      netY: 30,
      centre: 50,
    });
    expect(bars[1]).toMatchObject({ inHeight: 15, outHeight: 60, netY: 105 });
  });

  it('labels every third month and the last, flush at both ends', () => {
    const months = Array.from({ length: 12 }, (_, i) =>
      month(`2026-${String(i + 1).padStart(2, '0')}`, 1, 1),
    );
    expect(cashFlowAxis(months)).toEqual([
      { label: 'Jan', at: 0, align: 'start' },
      { label: 'Apr', at: 3.5 / 12, align: 'middle' },
      { label: 'Jul', at: 6.5 / 12, align: 'middle' },
      { label: 'Oct', at: 9.5 / 12, align: 'middle' },
      { label: 'Dec', at: 1, align: 'end' },
    ]);
  });
});

describe('commitments gauge', () => {
  it.each([
    ['no bills', 1000, 0, false, { percent: null, committedWidth: 0, tone: 'positive' }],
    [
      'nothing available and one bill',
      0,
      500,
      true,
      { percent: null, committedWidth: 100, tone: 'negative' },
    ],
    [
      'due one and a half times available',
      1000,
      1500,
      true,
      { percent: 150, committedWidth: 100, tone: 'negative' },
    ],
    ['a quarter committed', 1000, 250, true, { percent: 25, committedWidth: 25, tone: 'accent' }],
  ])('%s', (_name, available, due, bills, gauge) => {
    expect(commitmentsGauge(available, due, bills)).toEqual(gauge);
  });
});

describe('pace', () => {
  it.each([
    [
      'over typical',
      { spentCents: 600, projectedCents: 1000, typicalToDateCents: 500, typicalMonthCents: 2000 },
      { fill: 0.3, over: true, tick: 0.25, tickWord: true, marker: 0.5 },
    ],
    [
      'a tick at 10% has no word',
      { spentCents: 100, projectedCents: 1000, typicalToDateCents: 100, typicalMonthCents: 500 },
      { tick: 0.1, tickWord: false, over: false },
    ],
    [
      'no typical figures',
      { spentCents: 0, projectedCents: 0, typicalToDateCents: null, typicalMonthCents: null },
      { fill: 0, tick: null, over: false, marker: 0 },
    ],
  ])('%s', (_name, pace, bar) => {
    expect(paceBar(pace)).toMatchObject(bar);
  });

  it.each([
    [600, 500, 20],
    [400, 500, -20],
    [400, 0, null],
    [400, null, null],
  ])('spent %d against %s is %s%%', (spent, typical, delta) => {
    expect(paceDelta(spent, typical)).toBe(delta);
  });
});

describe('the pace footer', () => {
  const pace = (
    spentCents: number,
    typicalToDateCents: number | null,
    typicalMonthCents: number | null,
  ) => ({
    spentCents,
    projectedCents: 2_187_700,
    typicalToDateCents,
    typicalMonthCents,
  });
  it.each([
    [
      'a hair over typical: over, never "▼ 0% under"',
      pace(100_040, 100_000, 1_635_700),
      { text: '▲ <1%', tone: 'negative' },
      ' over typical by now · at this rate $21,877.00 by month end (a usual month: $16,357.00)',
    ],
    [
      'under typical while the rate runs above a usual month',
      pace(99_000, 100_000, 1_635_700),
      { text: '▼ 1%', tone: 'positive' },
      ' under typical by now · at this rate $21,877.00 by month end (a usual month: $16,357.00)',
    ],
    [
      'exactly typical',
      pace(50_000, 50_000, null),
      null,
      'Level with typical by now · at this rate $21,877.00 by month end',
    ],
    ['no typical figure', pace(50_000, null, null), null, 'At this rate $21,877.00 by month end'],
    [
      'a typical figure of zero',
      pace(50_000, 0, 3_000),
      null,
      'At this rate $21,877.00 by month end (a usual month: $30.00)',
    ],
  ])('%s', (_, figures, mark, text) => {
    expect(paceFooter(figures)).toEqual({ mark, text });
    // The mark's tone agrees with the bar's colour.
    if (mark) expect(mark.tone === 'negative').toBe(paceBar(figures).over);
  });
});
