import { describe, expect, it } from 'vitest';
import {
  accountLabel,
  accountOptions,
  allAccounts,
  balanceChart,
  canSaveEntry,
  eventKind,
  eventsLine,
  stripTicks,
} from './rules';
import type { AccountForecast, ForecastEvent } from './types';

const TODAY = '2026-06-20';
const event = (id: string, date: string, amountCents = -100, manual = false): ForecastEvent => ({
  id,
  streamId: null,
  label: id,
  date,
  amountCents,
  manual,
});
const account = (
  id: string,
  balances: number[],
  events: ForecastEvent[] = [],
): AccountForecast => ({
  id,
  institutionName: 'Bank',
  name: id,
  mask: null,
  points: balances.map((balanceCents, i) => ({ date: `2026-06-${String(20 + i)}`, balanceCents })),
  events,
  lowest: null,
  undatedSources: 1,
});

describe('accounts', () => {
  it('offers no sum for one account', () => {
    expect(accountOptions([account('a', [1])]).map((option) => option.id)).toEqual(['a']);
  });

  it('sums two accounts first, with its lowest day from the summed balances', () => {
    const [sum] = accountOptions([
      account('a', [100, 50, 80], [event('x', '2026-06-21', -5)]),
      account('b', [10, 70, -40], [event('y', '2026-06-21', -9)]),
    ]);
    expect(sum).toMatchObject({ id: 'all', name: 'All cash accounts', undatedSources: 2 });
    expect(sum?.points.map((point) => point.balanceCents)).toEqual([110, 120, 40]);
    expect(sum?.lowest).toEqual({ date: '2026-06-22', balanceCents: 40 });
    expect(sum?.events.map((e) => e.id)).toEqual(['y', 'x']);
  });

  it('labels accounts with institution, name and mask', () => {
    expect(accountLabel({ id: 'a', institutionName: 'Bank', name: 'Checking', mask: '0000' })).toBe(
      'Bank · Checking ···0000',
    );
    expect(accountLabel(allAccounts([]))).toBe('All cash accounts');
  });
});

describe('eventKind', () => {
  it.each([
    ['abc:2026-10-01', true, 'adjusted'],
    ['3f0c8a7e-5a4b-4f51-9d0e-2b9c1c7d1e11', true, 'planned'],
    ['a:b:2026-10-01', true, 'planned'],
    ['abc:2026-10-01', false, 'predicted'],
  ])('%s (manual %s) is %s', (id, manual, kind) => {
    expect(eventKind({ id, manual })).toBe(kind);
  });
});

describe('stripTicks', () => {
  it('stacks two entries on one day 12 px apart, leftwards in the second half', () => {
    const ticks = stripTicks([event('a', '2026-07-10'), event('b', '2026-07-10')], TODAY);
    expect(ticks.map((tick) => [tick.offset, tick.shift, tick.anchor])).toEqual([
      [20 / 30, 0, 'center'],
      [20 / 30, -12, 'center'],
    ]);
  });

  it('puts a day 15 days ahead at 0.5 and stacks it rightwards', () => {
    const ticks = stripTicks([event('a', '2026-07-05'), event('b', '2026-07-05')], TODAY);
    expect(ticks.map((tick) => [tick.offset, tick.shift])).toEqual([
      [0.5, 0],
      [0.5, 12],
    ]);
  });

  it.each([
    ['2026-06-22', 'left'],
    ['2026-07-18', 'right'],
  ])('anchors the pop-up of %s to the %s', (date, anchor) => {
    expect(stripTicks([event('a', date)], TODAY)[0]?.anchor).toBe(anchor);
  });
});

describe('balanceChart', () => {
  const points = (balances: number[]) =>
    balances.map((balanceCents, i) => ({ date: String(i), balanceCents }));
  it('always holds zero and draws no zero line above it', () => {
    const chart = balanceChart(points([100, 50, 0]), 300);
    expect(chart.xs).toEqual([0, 150, 300]);
    expect(chart.ys).toEqual([6, 36, 66]);
    expect(chart.zeroY).toBeNull();
  });

  it('draws the zero line when one day is below zero', () => {
    expect(balanceChart(points([300, -100]), 100).zeroY).toBe(6 + 0.75 * 60);
  });

  it('centres a flat zero line and puts one point at the start', () => {
    expect(balanceChart(points([0]), 640)).toMatchObject({ xs: [0], ys: [36] });
  });
});

describe('canSaveEntry', () => {
  it.each([
    ['Car repair', '2026-06-21', '10', true],
    ['Car repair', TODAY, '10', false],
    ['Car repair', '2026-07-20', '10', true],
    ['Car repair', '2026-07-21', '10', false],
    ['   ', '2026-06-21', '10', false],
    ['Car repair', '2026-06-21', '0.004', false],
    ['Car repair', '2026-06-21', '0.01', true],
    ['Car repair', '2026-06-21', '', false],
  ])('%j on %s for %j: %s', (name, date, amount, ok) => {
    expect(canSaveEntry(name, date, amount, TODAY)).toBe(ok);
  });
});

it('lists three labels of a day and counts the rest', () => {
  const events = ['a', 'b', 'c', 'd', 'e'].map((id) => event(id, TODAY));
  expect(eventsLine(events, TODAY)).toBe('a, b, c +2');
  expect(eventsLine(events, '2026-06-21')).toBe('');
});
