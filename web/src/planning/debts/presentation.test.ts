import { afterEach, describe, expect, it } from 'vitest';
import type { Lane } from './payoff';
import { buildPlan } from './payoff';
import { parseExtra, plansDiffer, reorder } from './plan';
import { payTable } from './payTable';
import { scheduleSummary, scheduleYears } from './schedule';
import {
  axisLabels,
  axisMoney,
  balanceChart,
  bandOpacity,
  laneSegments,
  readTimelineView,
  TIMELINE_VIEW_KEY,
  timelineSpan,
  writeTimelineView,
} from './timeline';
import type { WorkingPlan } from './types';
import { cardDate, rateText, strategyCards } from './wording';

/** The value, failing the test when it is missing. */
function found<T>(value: T | undefined | null): T {
  if (value === undefined || value === null) throw new Error('expected a value');
  return value;
}

const TODAY = '2026-09-14';
const visa = {
  accountId: 'visa',
  name: 'Visa',
  balanceCents: 300_000,
  effectiveAprBps: 2400,
  minimumPaymentCents: 9_000,
  nextDueDate: '2026-09-22',
};
const auto = {
  accountId: 'auto',
  name: 'Auto',
  balanceCents: 120_000,
  effectiveAprBps: 600,
  minimumPaymentCents: 25_000,
  nextDueDate: '2026-08-31',
};
const debts = new Map([visa, auto].map((debt) => [debt.accountId, debt]));
const plan = (fields: Partial<WorkingPlan> = {}): WorkingPlan => ({
  strategy: 'AVALANCHE',
  extraCents: 10_000,
  order: [],
  minimumOnly: [],
  ...fields,
});

describe('texts', () => {
  it.each([
    [2399, '23.99%'],
    [600, '6%'],
    [650, '6.5%'],
    [0, '0%'],
    [null, '—'],
  ])('rate %s reads %s', (bps, text) => {
    expect(rateText(bps)).toBe(text);
  });

  it.each([
    ['2026-09-12', 'Sep 12'],
    ['2027-09-12', 'Sep 2027'],
    [null, '—'],
  ])('card date %s reads %s', (day, text) => {
    expect(cardDate(day, TODAY)).toBe(text);
  });

  it.each([
    ['', 0],
    ['$1,250.5', 125_050],
    [' 25 ', 2_500],
    ['1,000,000', 100_000_000],
    ['1,000,001', null],
    ['-5', null],
    ['abc', null],
  ])('extra typed as %j is %s', (text, cents) => {
    expect(parseExtra(text)).toBe(cents);
  });

  it('compares plans by sequence of order and set of minimum-only ids, and reorders keeping the rest', () => {
    expect(plansDiffer(plan({ minimumOnly: ['a', 'b'] }), plan({ minimumOnly: ['b', 'a'] }))).toBe(
      false,
    );
    expect(plansDiffer(plan({ order: ['a', 'b'] }), plan({ order: ['b', 'a'] }))).toBe(true);
    expect(reorder(plan({ order: ['a', 'b', 'gone'] }), ['b', 'a']).order).toEqual([
      'b',
      'a',
      'gone',
    ]);
  });
});

describe('strategy cards', () => {
  it('names the least-interest strategy and prices the others against it', () => {
    // The custom order puts Visa first, as Avalanche does.
    const { figures } = buildPlan([visa, auto], plan({ order: ['visa', 'auto'] }), TODAY);
    const cards = strategyCards(figures);
    expect(cards.map((card) => card.badge?.text.replace(/\$[\d,.]+/, '$x'))).toEqual([
      'Least interest',
      '+ $x vs Avalanche',
      'Same as Avalanche',
    ]);
    expect(cards[1]?.badge?.tone).toBe('warning');
    expect(cards[0]?.month).toBe('Jul 2027');
    expect(cards[0]?.figure?.text).toMatch(/ less$/);
    expect(cards[0]?.figure?.tone).toBe('positive');
  });

  it('shows no best strategy when every strategy costs the same', () => {
    const { figures } = buildPlan([visa], plan(), TODAY);
    expect(strategyCards(figures).map((card) => card.badge)).toEqual([null, null, null]);
  });
});

describe('timeline geometry', () => {
  const lane = (fields: Partial<Lane>): Lane => ({
    accountId: 'x',
    position: 1,
    minimumOnly: false,
    focusFrom: null,
    boostFrom: null,
    monthlyInterestCents: 0,
    reason: 'clears',
    clearMonth: null,
    ...fields,
  });
  const spanOf = (end: string | null) => timelineSpan({ debtFreeMonth: end, lanes: [] }, TODAY);

  it.each<[string | null, string[], number[]]>([
    // A plan that ends this month: only "Now".
    ['2026-09', ['Now'], [0]],
    // 30 months: labels at 12 and 24 months.
    ['2029-02', ['Now', 'Sep 2027', 'Sep 2028', 'Feb 2029'], [0, 0.4, 0.8, 1]],
    // 14 months: a year on would stand over the end month: only the two ends.
    ['2027-10', ['Now', 'Oct 2027'], [0, 1]],
    // 23 and 26 months: a year on sits halfway; two years on crowds the end month.
    ['2028-07', ['Now', 'Sep 2027', 'Jul 2028'], [0, 12 / 23, 1]],
    ['2028-10', ['Now', 'Sep 2027', 'Oct 2028'], [0, 12 / 26, 1]],
    // 200 months: steps of 36 months, from 36 to 144 (180 would crowd the end month), and the
    // end month at the right.
    [
      '2043-04',
      ['Now', 'Sep 2029', 'Sep 2032', 'Sep 2035', 'Sep 2038', 'Apr 2043'],
      [0, 0.18, 0.36, 0.54, 0.72, 1],
    ],
  ])('the axis up to %s', (end, texts, positions) => {
    const labels = axisLabels(spanOf(end));
    expect(labels.map((label) => label.text)).toEqual(texts);
    expect(labels.map((label) => label.at)).toEqual(positions);
  });

  it('draws minimum, extra and boost segments up to the end of the clear month', () => {
    const span = spanOf('2027-06'); // 10 months
    expect(
      laneSegments(
        lane({ focusFrom: '2026-10', boostFrom: '2027-01', clearMonth: '2027-02' }),
        span,
      ),
    ).toEqual([
      { kind: 'minimum', from: 0, to: 0.1 },
      { kind: 'extra', from: 0.1, to: 0.4 },
      { kind: 'boost', from: 0.4, to: 0.6 },
    ]);
    expect(laneSegments(lane({ reason: 'does_not_clear' }), span)).toEqual([
      { kind: 'minimum', from: 0, to: 1 },
    ]);
    expect(laneSegments(lane({ reason: 'unknown_minimum' }), span)).toEqual([]);
  });

  it.each([
    [1, [0.7]],
    [3, [1, 0.65, 0.3]],
  ])('%i bands have opacities %j', (n, expected) => {
    expect(
      Array.from({ length: n }, (_, i) => bandOpacity(i, n)).map(
        (value) => Math.round(value * 100) / 100,
      ),
    ).toEqual(expected);
  });

  it('labels the vertical axis in thousands', () => {
    expect([684_200, 342_100, 0].map(axisMoney)).toEqual(['$6.8k', '$3.4k', '$0']);
    expect(axisMoney(1_234_500)).toBe('$12k');
  });

  it('stacks the first lane on top and runs the baseline to the end', () => {
    const { figures, schedule } = buildPlan([visa, auto], plan(), TODAY);
    const span = timelineSpan(figures, TODAY);
    const chart = found(
      balanceChart(figures.lanes, debts, schedule.months, schedule.baseline, span),
    );
    expect(chart.total).toBe(420_000);
    expect(chart.bands.map((band) => band.accountId)).toEqual(['visa', 'auto']);
    // The top band starts at the whole total, at the top of the plot.
    expect(chart.bands[0]?.path.startsWith('M 60 8 ')).toBe(true);
    expect(chart.yLabels.map((label) => label.text)).toEqual(['$4.2k', '$2.1k', '$0']);
    expect(chart.markers.map((marker) => marker.label)).toEqual([
      'Auto · Jan 2027',
      'Visa · Jul 2027',
    ]);
    expect(chart.markers.map((marker) => [marker.row, marker.leftOfLine])).toEqual([
      [0, false],
      [1, true],
    ]);
  });

  it('keeps the chosen view and falls back to lanes for anything but "balance"', () => {
    writeTimelineView('balance');
    expect(readTimelineView()).toBe('balance');
    window.localStorage.setItem(TIMELINE_VIEW_KEY, 'chart');
    expect(readTimelineView()).toBe('lanes');
  });
  afterEach(() => {
    window.localStorage.clear();
  });
});

describe('pay table and schedule', () => {
  const { figures, schedule } = buildPlan([visa, auto], plan({ strategy: 'SNOWBALL' }), TODAY);
  const months = schedule.months;
  const at = (month: string) => months.findIndex((record) => record.month === month);
  const table = (month: string) => {
    const i = at(month);
    return payTable(found(months[i]), months[i - 1] ?? null, i === 0, figures.lanes, debts, 10_000);
  };

  it('heads the first month "Pay this month" with the minimum, extra and pay of each debt by due day', () => {
    const first = table('2026-09');
    expect(first).toMatchObject({ heading: 'Pay this month', aside: 'September 2026' });
    expect(
      first.rows.map((row) => [
        row.name,
        row.due,
        row.minimumCents,
        row.extraCents,
        row.payCents,
        row.caption,
      ]),
    ).toEqual([
      ['Visa', 'Sep 22', 9_000, 0, 9_000, null],
      ['Auto', 'Sep 30', 25_000, 10_000, 35_000, null],
    ]);
    expect(first.total).toEqual({
      minimumCents: 34_000,
      extraCents: 10_000,
      payCents: 44_000,
      caption: 'Total',
    });
  });

  it('strikes the debt cleared the month before and explains where its minimum went', () => {
    const january = table('2027-01');
    expect(january.heading).toBe('Pay in January 2027');
    expect(january.aside).toBe('First month after Auto cleared');
    const [live, struck] = january.rows;
    expect(struck).toMatchObject({
      name: 'Auto',
      struck: true,
      due: '—',
      minimumCents: null,
      payCents: 0,
    });
    expect(struck?.caption?.text).toMatch(/^Cleared Dec 2026 · was \$[\d,.]+$/);
    expect(live?.caption?.text).toMatch(
      /^\+ \$[\d,.]+ vs December · Auto's \$250\.00 minimum and the \$100\.00 extra now land here$/,
    );
    expect(table('2027-02').rows.map((row) => row.name)).toEqual(['Visa']);
  });

  it('caps a due day of 31 at the last day of a 30-day month', () => {
    expect(table('2026-11').rows.find((row) => row.name === 'Auto')?.due).toBe('Nov 30');
  });

  it('groups the months by year with what clears and where its minimum rolls', () => {
    const years = scheduleYears(months, figures.lanes, debts, figures.debtFreeMonth);
    expect(years.map((year) => [year.year, year.caption])).toEqual([
      ['2026', 'Sep to Dec · Auto clears Dec 2026 · $250.00 a month rolls to Visa'],
      [
        '2027',
        `Visa clears ${figures.debtFreeMonth === '2027-07' ? 'Jul' : (figures.debtFreeMonth ?? '').slice(5)} 2027 · debt-free`,
      ],
    ]);
    expect(years.at(-1)?.owedCents).toBe(0);
    expect(scheduleSummary(months, figures.debtFreeMonth)).toMatch(
      new RegExp(
        `^Debt-free \\w{3} 2027 · ${String(months.length)} months · \\$[\\d,.]+ in interest$`,
      ),
    );
    expect(scheduleSummary(months.slice(0, 1), null)).toMatch(
      /^Does not clear within 50 years · \$[\d,.]+ in interest$/,
    );
  });
});
