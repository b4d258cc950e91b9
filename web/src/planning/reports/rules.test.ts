import { describe, expect, it } from 'vitest';
import {
  insightCount,
  insightSections,
  insightSummary,
  monthLabel,
  previewLine,
  reportFileName,
  trendPoints,
  type InsightRow,
} from './rules';
import type { MonthInsights, Recap, SubscriptionChange } from './types';

const empty: MonthInsights = {
  month: '2026-09',
  partial: false,
  categoryShifts: [],
  anomalies: [],
  subscriptionChanges: [],
  recap: [],
};

/** The one row of insights holding just `part`. */
function rowOf(part: Partial<MonthInsights>): InsightRow {
  const sections = insightSections({ ...empty, ...part });
  expect(sections).toHaveLength(1);
  expect(sections[0]?.rows).toHaveLength(1);
  const row = sections[0]?.rows[0];
  if (!row) throw new Error('no row');
  return row;
}

describe('month label and report file name', () => {
  it.each([
    ['2026-09', 'September 2026', 'fenmor-september-2026.pdf'],
    ['2027-01', 'January 2027', 'fenmor-january-2027.pdf'],
    ['1999-12', 'December 1999', 'fenmor-december-1999.pdf'],
  ])('%s reads %s and saves as %s', (month, label, file) => {
    expect(monthLabel(month)).toBe(label);
    expect(reportFileName(month)).toBe(file);
  });
});

describe('trend line', () => {
  it.each([
    [[], null],
    [[5], null],
    [[0, 10], '0.0,14.5 52.0,1.5'],
    [[10, 0, 5], '0.0,1.5 26.0,14.5 52.0,8.0'],
    [[3, 3, 3], '0.0,8.0 26.0,8.0 52.0,8.0'],
    [[-200, 100, 400, 0], '0.0,14.5 17.3,8.0 34.7,1.5 52.0,10.2'],
  ])('%j draws %s', (series, points) => {
    expect(trendPoints(series)).toBe(points);
  });
});

describe('preview line', () => {
  const entry = {
    month: '2026-02',
    inCents: 0,
    outCents: 0,
    netCents: 0,
    transactionCount: 42,
    partial: false,
    series: [],
  };
  it.each([
    [false, '42 transactions · 2026-02-01 to 2026-02-28'],
    [true, '42 transactions · 2026-02-01 to 2026-02-11'],
  ])('a month in progress (%s) ends on today', (partial, line) => {
    expect(previewLine({ ...entry, partial }, '2026-02-11')).toBe(line);
  });
});

describe('insight rows', () => {
  const price = (direction: 'OUTFLOW' | 'INFLOW', oldCents: number, newCents: number) => ({
    subscriptionChanges: [
      { kind: 'price-change', streamId: 's', label: 'Netflix', direction, oldCents, newCents },
    ] as SubscriptionChange[],
  });
  const recap = (line: Recap) => ({ recap: [line] });

  it.each<[string, Partial<MonthInsights>, Partial<InsightRow>]>([
    [
      'a category above its average',
      {
        categoryShifts: [
          { category: 'Dining', currentCents: 3725, baselineCents: 2150, deltaCents: 1575 },
        ],
      },
      {
        icon: 'rising',
        text: 'Dining ran above its 3-month average ($21.50 avg)',
        value: '+$15.75',
        tone: 'negative',
      },
    ],
    [
      'a bank category under its average',
      {
        categoryShifts: [
          { category: 'FOOD_AND_DRINK', currentCents: 100, baselineCents: 2265, deltaCents: -2165 },
        ],
      },
      {
        icon: 'falling',
        text: 'Food and drink ran under its 3-month average ($22.65 avg)',
        value: '-$21.65',
        tone: 'positive',
      },
    ],
    [
      'a large transaction',
      {
        anomalies: [
          {
            kind: 'large-transaction',
            transactionId: 't 1',
            merchant: 'Whole Foods',
            category: 'Groceries',
            amountCents: -8420,
            typicalCents: -5900,
          },
        ],
      },
      {
        icon: 'large-transaction',
        link: { to: '/transactions?open=t%201', text: 'Whole Foods' },
        text: ' — 1.4× your typical Groceries charge',
        value: '-$84.20',
        tone: null,
      },
    ],
    [
      'a new merchant',
      {
        anomalies: [
          {
            kind: 'new-merchant',
            transactionId: 't2',
            merchant: 'Drip',
            category: null,
            amountCents: -540,
          },
        ],
      },
      {
        icon: 'new-merchant',
        link: { to: '/transactions?open=t2', text: 'Drip' },
        text: ' — new merchant this month',
        value: '-$5.40',
      },
    ],
    [
      'a dearer bill',
      price('OUTFLOW', 1499, 1599),
      { text: 'Netflix increased $14.99 → $15.99', value: '+7%', tone: 'negative' },
    ],
    ['a rise in pay', price('INFLOW', 1499, 1599), { value: '+7%', tone: 'positive' }],
    [
      'a cheaper bill',
      price('OUTFLOW', 2000, 1500),
      { text: 'Netflix decreased $20.00 → $15.00', value: '-25%', tone: 'positive' },
    ],
    [
      'a new stream',
      {
        subscriptionChanges: [
          {
            kind: 'new-stream',
            streamId: 's',
            label: 'Spotify',
            direction: 'OUTFLOW',
            amountCents: 1099,
          },
        ],
      },
      { icon: 'new-stream', text: 'Spotify started this month', value: '$10.99' },
    ],
    [
      'a bill that did not come',
      {
        subscriptionChanges: [
          {
            kind: 'missed',
            streamId: 's',
            label: 'Gym',
            direction: 'OUTFLOW',
            expectedCents: 4000,
          },
        ],
      },
      {
        icon: 'missed',
        text: 'Gym did not bill this month',
        value: '~$40.00 expected',
        tone: 'muted',
      },
    ],
    [
      'pay that did not arrive',
      {
        subscriptionChanges: [
          {
            kind: 'missed',
            streamId: 's',
            label: 'Payroll',
            direction: 'INFLOW',
            expectedCents: 320000,
          },
        ],
      },
      { text: 'Payroll did not arrive this month', value: '~$3,200.00 expected' },
    ],
    [
      'a budget overspent',
      recap({ kind: 'over-budget', category: 'Dining', limitCents: 25000, overCents: 1250 }),
      { text: 'Dining ended over its $250.00 limit', value: '+$12.50', tone: 'negative' },
    ],
    [
      'budgets kept',
      recap({ kind: 'budgets-kept', kept: 3, total: 4 }),
      { text: 'You kept 3 of 4 budgets', value: '3/4', tone: 'positive' },
    ],
    [
      'a savings rate',
      recap({ kind: 'savings-rate', rate: 0.66, netCents: 420913, inCents: 640000 }),
      { text: 'Savings rate 66% — $4,209.13 of $6,400.00 income', value: '66%', tone: 'positive' },
    ],
    [
      'a negative savings rate, rounded halves up',
      recap({ kind: 'savings-rate', rate: -0.125, netCents: -5000, inCents: 40000 }),
      { value: '-12%', tone: 'negative' },
    ],
    [
      'net worth up',
      recap({ kind: 'net-worth', changeCents: 72730 }),
      { text: 'Net worth went up this month', value: '+$727.30', tone: 'positive' },
    ],
    [
      'net worth down',
      recap({ kind: 'net-worth', changeCents: -100 }),
      { text: 'Net worth went down this month', value: '-$1.00', tone: 'negative' },
    ],
  ])('%s', (_, part, expected) => {
    expect(rowOf(part)).toMatchObject(expected);
  });

  it('counts every entry and keeps only sections with rows, in order', () => {
    expect(insightCount(empty)).toBe(0);
    expect(insightSections(empty)).toEqual([]);
    const some: MonthInsights = {
      ...empty,
      anomalies: [
        {
          kind: 'new-merchant',
          transactionId: 't',
          merchant: 'M',
          category: null,
          amountCents: -1,
        },
      ],
      recap: [
        { kind: 'budgets-kept', kept: 1, total: 1 },
        { kind: 'net-worth', changeCents: 5 },
      ],
    };
    expect(insightSections(some).map((section) => section.title)).toEqual([
      'Anomalies',
      'Budget & savings recap',
    ]);
    expect(insightSummary(some)).toBe('3 insights · September 2026');
    expect(insightSummary({ ...empty, recap: [{ kind: 'net-worth', changeCents: 5 }] })).toBe(
      '1 insight · September 2026',
    );
  });
});
