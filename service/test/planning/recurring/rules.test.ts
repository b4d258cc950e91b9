import { describe, expect, it } from 'vitest';
import { addDays } from '../../../src/platform/days.js';
import { paceOf } from '../../../src/planning/dashboard/storage.js';
import { accountForecast } from '../../../src/planning/forecast/storage.js';
import { addMonths, billsOf, dayIndex, detectStreams, expectedDates, flagsOf, scheduleOf, type BillSource, type DetectionInput } from '../../../src/planning/recurring/rules.js';

const TODAY = '2026-06-20';

/** Charges of one merchant on one account at the given dates and amounts (negative: out). */
function history(merchantKey: string, dates: string[], amounts: number | number[]): DetectionInput[] {
  return dates.map((date, index) => ({
    id: `${merchantKey}-${index}`,
    accountId: 'checking',
    merchantKey,
    label: merchantKey,
    date,
    amountCents: Array.isArray(amounts) ? amounts[index]! : amounts,
  }));
}

const monthlyOn = (day: number, months: number, last = '2026-06-01') =>
  Array.from({ length: months }, (_, index) => addMonths(last, index - months + 1, day));

describe('detectStreams', () => {
  it.each([
    ['a bill on the 8th every month', history('power', monthlyOn(8, 8), -9000), 'MONTHLY', '2026-07-08', null],
    [
      'a monthly bill that moved by two days',
      history('phone', ['2026-01-20', '2026-02-20', '2026-03-22', '2026-04-20', '2026-05-18', '2026-06-20'], -8500),
      'MONTHLY',
      '2026-07-20',
      null,
    ],
    ['a weekly market', history('market', Array.from({ length: 10 }, (_, i) => addDays('2026-04-18', 7 * i)), [-1200, -3100, -2500, -2800, -1900, -3300, -2000, -2600, -3000, -2200]), 'WEEKLY', '2026-06-27', null],
    ['pay every other Friday', history('pay', Array.from({ length: 6 }, (_, i) => addDays('2026-03-27', 14 * i)), 250000), 'BIWEEKLY', '2026-06-19', null],
    ['pay on the 1st and the 15th', history('pay', ['2026-04-01', '2026-04-15', '2026-05-01', '2026-05-15', '2026-06-01', '2026-06-15'], 280000), 'SEMI_MONTHLY', '2026-07-01', null],
    ['a yearly renewal', history('domain', ['2025-06-30', '2026-06-28'], -4000), 'ANNUALLY', '2027-06-28', null],
    ['a cancelled subscription that stopped in March', history('gym', monthlyOn(3, 6, '2026-03-01'), -2999), 'MONTHLY', null, '2026-04-03'],
  ])('%s', (_name, charges, frequency, next, missingSince) => {
    const [stream] = detectStreams(charges, TODAY);
    expect(stream).toMatchObject({ frequency, predictedNextDate: next, missingSince, chargeIds: charges.map((c) => c.id) });
  });

  it.each([
    ['an irregular grocery store', history('grocer', ['2026-05-01', '2026-05-03', '2026-05-11', '2026-05-12', '2026-05-29', '2026-06-04', '2026-06-19'], -5000)],
    ['amounts that are not alike', history('shop', monthlyOn(10, 6), [-1000, -9000, -300, -20000, -4500, -12000])],
    ['only two monthly charges', history('once', monthlyOn(10, 2), -1000)],
  ])('%s is not a stream', (_name, charges) => {
    expect(detectStreams(charges, TODAY)).toEqual([]);
  });

  it('keeps money in and money out of one merchant apart', () => {
    const dates = monthlyOn(11, 6);
    const streams = detectStreams([...history('venmo', dates, -2000), ...history('venmo', dates, 2000).map((c) => ({ ...c, id: `${c.id}-in` }))], TODAY);
    expect(streams.map((stream) => stream.direction).sort()).toEqual(['INFLOW', 'OUTFLOW']);
  });
});

describe('scheduleOf and expectedDates', () => {
  it.each([
    // frequency, last charge, today, next date, missing since
    ['MONTHLY', '2026-01-31', '2026-02-10', '2026-02-28', null],
    ['MONTHLY', '2026-02-28', '2026-03-10', '2026-03-31', null],
    ['MONTHLY', '2026-04-30', '2026-05-20', '2026-05-31', null],
    ['MONTHLY', '2026-03-30', '2026-04-10', '2026-04-30', null],
    ['MONTHLY', '2026-11-30', '2027-01-07', '2026-12-31', null],
    ['MONTHLY', '2026-11-30', '2027-01-08', null, '2026-12-31'],
    ['MONTHLY', '2026-12-15', '2027-01-22', '2027-01-15', null],
    ['MONTHLY', '2026-12-15', '2027-01-23', null, '2027-01-15'],
    ['WEEKLY', '2026-12-28', '2027-01-07', '2027-01-04', null],
    ['WEEKLY', '2026-12-28', '2027-01-08', null, '2027-01-04'],
    ['ANNUALLY', '2024-02-29', '2025-03-01', '2025-02-28', null],
  ] as const)('%s after %s, on %s: next %s, missing since %s', (frequency, lastDate, today, next, missing) => {
    expect(scheduleOf({ frequency, lastDate }, today)).toEqual({ predictedNextDate: next, missingSince: missing });
  });

  it('keeps a month-end stream on the last day of every month', () => {
    expect(expectedDates({ frequency: 'MONTHLY', lastDate: '2026-12-31', predictedNextDate: '2027-01-31' }, '2027-05-31')).toEqual([
      '2027-01-31', '2027-02-28', '2027-03-31', '2027-04-30', '2027-05-31',
    ]);
    // The 30th stays the 30th after a short month.
    expect(expectedDates({ frequency: 'MONTHLY', lastDate: '2027-01-30', predictedNextDate: '2027-02-28' }, '2027-04-30')).toEqual([
      '2027-02-28', '2027-03-30', '2027-04-30',
    ]);
    // Twice a month on the 15th and the last day, through February.
    const chargeDates = ['2027-01-15', '2027-01-31', '2026-12-15', '2026-12-31'];
    expect(expectedDates({ frequency: 'SEMI_MONTHLY', predictedNextDate: '2027-02-15', chargeDates }, '2027-03-20')).toEqual([
      '2027-02-15', '2027-02-28', '2027-03-15',
    ]);
  });
});

describe('flagsOf', () => {
  const base = { lifecycle: 'ACTIVE' as const, cancelEffective: null, cancelledAt: null, firstDate: '2025-01-01', missingSince: null, dismissedFlags: [] };
  const charges = (amounts: number[], last = '2026-06-05') => amounts.map((amountCents, index) => ({ amountCents, date: addMonths(last, index - amounts.length + 1) }));
  it.each([
    ['a price that went up with the latest charge', { ...base, charges: charges([-1499, -1499, -1599]) }, ['price_increased']],
    ['a price that went up earlier', { ...base, charges: charges([-1499, -1599, -1599]) }, []],
    ['a trial that converted', { ...base, charges: charges([-100, -1199, -1199]) }, ['trial_converted']],
    ['charges after the cancellation date', { ...base, lifecycle: 'CANCELLED' as const, cancelEffective: '2026-05-01', charges: charges([-999, -999]) }, ['zombie']],
    ['a cancellation that took effect', { ...base, lifecycle: 'CANCELLED' as const, cancelEffective: '2026-06-05', charges: charges([-999, -999]) }, []],
    ['a cancellation ten days ahead', { ...base, lifecycle: 'CANCELLING' as const, cancelEffective: '2026-06-30', charges: charges([-999]) }, ['ending_soon']],
    ['missing charges, first seen last month', { ...base, firstDate: '2026-05-01', missingSince: '2026-06-10', charges: charges([-999]) }, ['dormant', 'new_stream']],
  ])('%s', (_name, stream, keys) => {
    expect(flagsOf(stream, TODAY).map((flag) => flag.key)).toEqual(keys);
  });

  it('marks dismissed flags', () => {
    expect(flagsOf({ ...base, dismissedFlags: ['price_increased'], charges: charges([-1, -1, -2]) }, TODAY)).toEqual([
      { key: 'price_increased', severity: 'warn', dismissed: true },
    ]);
  });
});

describe('billsOf', () => {
  const stream = (over: Partial<BillSource>): BillSource => ({
    id: 's',
    label: 'Bill',
    direction: 'OUTFLOW',
    frequency: 'MONTHLY',
    averageCents: 1000,
    predictedNextDate: TODAY,
    missingSince: null,
    lifecycle: 'ACTIVE',
    cancelEffective: null,
    ...over,
  });
  it.each([
    ['a weekly bill predicted six days ago', stream({ frequency: 'WEEKLY', predictedNextDate: addDays(TODAY, -6) }), [addDays(TODAY, 1), addDays(TODAY, 8)]],
    ['an every-two-weeks bill', stream({ frequency: 'BIWEEKLY', predictedNextDate: addDays(TODAY, 2) }), [addDays(TODAY, 2)]],
    ['a monthly bill', stream({ predictedNextDate: addDays(TODAY, 3) }), [addDays(TODAY, 3)]],
    ['a monthly bill predicted yesterday', stream({ predictedNextDate: addDays(TODAY, -1) }), []],
    ['a bill after the window', stream({ predictedNextDate: addDays(TODAY, 15) }), []],
    ['a cancelled stream', stream({ lifecycle: 'CANCELLED' }), []],
    ['a missing stream', stream({ missingSince: '2026-06-01' }), []],
    ['an incoming stream', stream({ direction: 'INFLOW' }), []],
    ['a weekly bill cancelling in five days', stream({ frequency: 'WEEKLY', lifecycle: 'CANCELLING', cancelEffective: addDays(TODAY, 5) }), [TODAY]],
    // The cancellation date is the last charge expected: a charge on it still counts.
    ['a weekly bill whose last charge is a week on', stream({ frequency: 'WEEKLY', lifecycle: 'CANCELLING', cancelEffective: addDays(TODAY, 7) }), [TODAY, addDays(TODAY, 7)]],
    ['a monthly bill whose last charge is its next', stream({ predictedNextDate: addDays(TODAY, 3), lifecycle: 'CANCELLING', cancelEffective: addDays(TODAY, 3) }), [addDays(TODAY, 3)]],
  ])('%s', (_name, source, dates) => {
    const { bills, windowEnd } = billsOf([source], TODAY);
    expect(windowEnd).toBe(addDays(TODAY, 14));
    expect(bills.map((bill) => bill.date)).toEqual(dates);
  });

  it('orders by date, then the larger amount first, with amounts as positive cents', () => {
    const { bills } = billsOf(
      [stream({ id: 'a', averageCents: 500 }), stream({ id: 'b', averageCents: 900 }), stream({ id: 'c', predictedNextDate: addDays(TODAY, -1), frequency: 'WEEKLY' })],
      TODAY,
    );
    expect(bills.map((bill) => [bill.streamId, bill.cents])).toEqual([['b', 900], ['a', 500], ['c', 1000], ['c', 1000]]);
  });
});

describe('paceOf', () => {
  const days = (entries: Array<[string, number]>) => new Map(entries);
  it.each([
    [
      'three earlier months: medians of their totals and to-date sums',
      days([['2026-03-05', 100], ['2026-03-25', 900], ['2026-04-10', 300], ['2026-04-28', 100], ['2026-05-02', 50], ['2026-05-30', 1000], ['2026-06-01', 200]]),
      { spentCents: 200, typicalToDateCents: 100, typicalMonthCents: 1000, projectedCents: 300 },
    ],
    [
      'an even count of months takes the rounded mean of the middle two',
      days([['2026-04-10', 301], ['2026-05-10', 100], ['2026-06-10', 20]]),
      { spentCents: 20, typicalToDateCents: 201, typicalMonthCents: 201, projectedCents: 30 },
    ],
    ['no earlier spending', days([['2026-06-10', 20]]), { typicalToDateCents: null, typicalMonthCents: null }],
    ['spending after today is left out', days([['2026-06-21', 500]]), { spentCents: 0, projectedCents: 0 }],
  ])('%s', (_name, byDay, expected) => {
    expect(paceOf(byDay, TODAY)).toMatchObject({ month: '2026-06', dayOfMonth: 20, daysInMonth: 30, ...expected });
  });

  it('gives the same pace from month totals and the days up to today\'s day of each month', () => {
    const byDay = days([['2026-03-05', 100], ['2026-03-25', 900], ['2026-04-20', 300], ['2026-04-21', 100], ['2026-05-31', 1000], ['2026-06-01', 200]]);
    const totals = new Map([['2026-03', 1000], ['2026-04', 400], ['2026-05', 1000]]);
    const upToDay = new Map([...byDay].filter(([date]) => Number(date.slice(8)) <= 20));
    expect(paceOf(upToDay, TODAY, totals)).toEqual(paceOf(byDay, TODAY));
  });
});

describe('accountForecast', () => {
  const account = { id: 'a', institutionName: 'Bank', name: 'Checking', mask: '0000', balanceCents: 10_000 };
  const rent = {
    id: 'rent',
    label: 'Rent',
    direction: 'OUTFLOW' as const,
    frequency: 'MONTHLY' as const,
    averageCents: 8000,
    predictedNextDate: '2026-07-01',
    missingSince: null,
    lifecycle: 'ACTIVE' as const,
    cancelEffective: null,
    chargeDates: [],
  };

  it('runs the balance through the expected charges to the lowest day', () => {
    const forecast = accountForecast(account, [rent], [], TODAY);
    expect(forecast.points).toHaveLength(31);
    expect(forecast.points.at(-1)).toEqual({ date: '2026-07-20', balanceCents: 2000 });
    expect(forecast.lowest).toEqual({ date: '2026-07-01', balanceCents: 2000 });
    expect(forecast.events).toEqual([{ id: 'rent:2026-07-01', streamId: 'rent', label: 'Rent', date: '2026-07-01', amountCents: -8000, manual: false }]);
  });

  it('keeps an occurrence moved earlier out once its new date has passed, and counts the last charge expected', () => {
    // Rent of 2026-07-01 moved to 2026-06-18, two days before today: it is not counted again on the 1st.
    const moved = accountForecast(account, [rent], [{ id: 'rent:2026-07-01', label: 'Rent', date: '2026-06-18', amountCents: -8000 }], TODAY);
    expect(moved.events).toEqual([]);
    expect(moved.points.at(-1)!.balanceCents).toBe(10_000);
    const ending = accountForecast(account, [{ ...rent, lifecycle: 'CANCELLING', cancelEffective: '2026-07-01' }], [], TODAY);
    expect(ending.events.map((event) => event.date)).toEqual(['2026-07-01']);
  });

  it('replaces an adjusted occurrence, adds planned entries and counts streams without a date', () => {
    const forecast = accountForecast(
      account,
      [rent, { ...rent, id: 'gone', predictedNextDate: null }],
      [
        { id: 'rent:2026-07-01', label: 'Rent', date: '2026-07-02', amountCents: -9000 },
        { id: 'plan-1', label: 'Car repair', date: '2026-06-25', amountCents: -5000 },
        { id: 'old', label: 'Past', date: '2026-06-01', amountCents: -5000 },
      ],
      TODAY,
    );
    expect(forecast.events.map((event) => [event.id, event.date, event.manual, event.streamId])).toEqual([
      ['plan-1', '2026-06-25', true, null],
      ['rent:2026-07-01', '2026-07-02', true, 'rent'],
    ]);
    expect(forecast.lowest).toEqual({ date: '2026-07-02', balanceCents: -4000 });
    expect(forecast.undatedSources).toBe(1);
  });

  it('has no points and no lowest day without a balance', () => {
    expect(accountForecast({ ...account, balanceCents: null }, [rent], [], TODAY)).toMatchObject({ points: [], lowest: null });
  });
});

describe('dayIndex', () => {
  it.each(['1970-01-01', '2000-02-29', '2024-12-31', '2026-03-01', '1999-03-01'])('counts %s like the calendar', (day) => {
    expect(dayIndex(day)).toBe(Date.UTC(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10))) / 86_400_000);
  });
});
