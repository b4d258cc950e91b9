import { describe, expect, it } from 'vitest';
import type { PayoffDebt, PayoffRun } from './payoff';
import { buildPlan, MAX_MONTHS, monthlyInterest, orderDebts, simulate } from './payoff';
import type { Strategy } from './types';

/** The value, failing the test when it is missing. */
function found<T>(value: T | undefined | null): T {
  if (value === undefined || value === null) throw new Error('expected a value');
  return value;
}

const TODAY = '2026-09-14';

function debt(accountId: string, fields: Partial<PayoffDebt> = {}): PayoffDebt {
  return {
    accountId,
    name: accountId,
    balanceCents: 100_000,
    effectiveAprBps: 1000,
    minimumPaymentCents: 5_000,
    payoffPosition: null,
    minimumOnly: false,
    ...fields,
  };
}

const visa = debt('visa', {
  name: 'Visa',
  balanceCents: 300_000,
  effectiveAprBps: 2400,
  minimumPaymentCents: 9_000,
});
const auto = debt('auto', {
  name: 'Auto',
  balanceCents: 120_000,
  effectiveAprBps: 600,
  minimumPaymentCents: 25_000,
});

const lane = (run: PayoffRun, id: string) => found(run.lanes.find((l) => l.accountId === id));

/** Months in which the debt received extra. */
const extraMonths = (run: PayoffRun, id: string) =>
  run.months
    .filter((m) => (m.payments.find((p) => p.accountId === id)?.extraCents ?? 0) > 0)
    .map((m) => m.month);

describe('monthlyInterest', () => {
  it.each([
    [68_420, 2399, 1368],
    [300_000, 2400, 6000],
    [120_000, 600, 600],
    // 60,000 × 1 / 120,000 is exactly one half: it goes up.
    [60_000, 1, 1],
    [59_999, 1, 0],
    [0, 2400, 0],
    [-5_000, 2400, 0],
    [50_000, null, 0],
  ])('%i cents at %s bps is %i', (balance, rate, expected) => {
    expect(monthlyInterest(balance, rate)).toBe(expected);
  });
});

describe('the worked examples', () => {
  it('one card of $684.20 at 23.99% with a $35 minimum clears in its 26th month', () => {
    const card = debt('card', {
      balanceCents: 68_420,
      effectiveAprBps: 2399,
      minimumPaymentCents: 3_500,
    });
    const run = simulate([card], 'AVALANCHE', 0, TODAY, true);
    expect(run.months[0]).toMatchObject({
      month: '2026-09',
      interestCents: 1368,
      balanceAfterCents: 66_288,
      paidCents: 3_500,
    });
    expect(run.months).toHaveLength(26);
    expect(run.months.at(-1)?.month).toBe('2028-10');
    expect(lane(run, 'card')).toMatchObject({
      reason: 'clears',
      clearMonth: '2028-10',
      position: 1,
      focusFrom: null,
    });
    expect(run.debtFreeMonth).toBe('2028-10');
    expect(run.interestCents).toBe(19_214);
    expect(run.paidCents).toBe(68_420 + 19_214);
  });

  it('Avalanche: Visa takes the extra, Auto clears by minimums in January and its minimum boosts Visa from February', () => {
    const run = simulate([auto, visa], 'AVALANCHE', 10_000, TODAY, true);
    expect(run.lanes.map((l) => [l.accountId, l.position])).toEqual([
      ['visa', 1],
      ['auto', 2],
    ]);
    expect(lane(run, 'visa')).toMatchObject({
      focusFrom: '2026-09',
      boostFrom: '2027-02',
      clearMonth: '2027-07',
      reason: 'clears',
    });
    expect(lane(run, 'auto')).toMatchObject({
      focusFrom: null,
      boostFrom: null,
      clearMonth: '2027-01',
    });
    expect(extraMonths(run, 'auto')).toEqual([]);
    expect(run.thisMonth).toEqual([
      { accountId: 'visa', minimumCents: 9_000, extraCents: 10_000 },
      { accountId: 'auto', minimumCents: 25_000, extraCents: 0 },
    ]);
    // Auto's last minimum is short of 25,000: with rollover the rest goes to Visa that month.
    const january = found(run.months.find((m) => m.month === '2027-01'));
    const autoJanuary = found(january.payments.find((p) => p.accountId === 'auto'));
    const visaJanuary = found(january.payments.find((p) => p.accountId === 'visa'));
    expect(autoJanuary.minimumCents).toBeLessThan(25_000);
    expect(visaJanuary.extraCents).toBe(10_000 + 25_000 - autoJanuary.minimumCents);
    const february = found(run.months.find((m) => m.month === '2027-02'));
    expect(february.payments.find((p) => p.accountId === 'visa')?.extraCents).toBe(35_000);
    expect(run.debtFreeMonth).toBe('2027-07');
  });

  it('Snowball: Auto takes the extra and clears in December; Visa gets extra from then and is boosted from January', () => {
    const run = simulate([visa, auto], 'SNOWBALL', 10_000, TODAY, true);
    expect(run.lanes.map((l) => l.accountId)).toEqual(['auto', 'visa']);
    expect(lane(run, 'auto')).toMatchObject({
      focusFrom: '2026-09',
      clearMonth: '2026-12',
      boostFrom: null,
    });
    expect(lane(run, 'visa')).toMatchObject({ focusFrom: '2026-12', boostFrom: '2027-01' });
  });

  it('sums every month into the totals and the balances into the month records', () => {
    const run = simulate([visa, auto], 'SNOWBALL', 10_000, TODAY, true);
    expect(run.interestCents).toBe(run.months.reduce((sum, m) => sum + m.interestCents, 0));
    expect(run.paidCents).toBe(run.months.reduce((sum, m) => sum + m.paidCents, 0));
    // Everything owed plus interest is paid, not a cent more.
    expect(run.paidCents).toBe(300_000 + 120_000 + run.interestCents);
    for (const m of run.months) {
      expect(m.balanceAfterCents).toBe(m.payments.reduce((sum, p) => sum + p.balanceAfterCents, 0));
    }
  });
});

describe('orderDebts', () => {
  const debts = [
    debt('d', { name: 'Delta', balanceCents: 50_000, effectiveAprBps: 1500 }),
    debt('b', { name: 'bravo', balanceCents: 90_000, effectiveAprBps: 1500 }),
    debt('a', { name: 'Alpha', balanceCents: 90_000, effectiveAprBps: 1500 }),
    debt('n', { name: 'No rate', balanceCents: 10_000, effectiveAprBps: null }),
    debt('h', { name: 'High', balanceCents: 200_000, effectiveAprBps: 2900 }),
    debt('m2', { name: 'Zed min', minimumOnly: true, effectiveAprBps: 9000 }),
    debt('m1', { name: 'Able min', minimumOnly: true }),
    debt('u2', { name: 'Unknown b', minimumPaymentCents: null, effectiveAprBps: 9900 }),
    debt('u1', { name: 'Unknown a', minimumPaymentCents: null, minimumOnly: true }),
  ];
  const ids = (strategy: Strategy, list = debts) =>
    orderDebts(list, strategy).ordered.map((d) => d.accountId);

  it.each<[Strategy, string[]]>([
    // Higher rate, then larger balance, then id; no rate counts as -1.
    ['AVALANCHE', ['h', 'a', 'b', 'd', 'n', 'm1', 'm2', 'u1', 'u2']],
    // Smaller balance, then higher rate, then id.
    ['SNOWBALL', ['n', 'd', 'a', 'b', 'h', 'm1', 'm2', 'u1', 'u2']],
    // Without positions: by name (locale order, so "bravo" sits between Alpha and Delta), then id.
    ['CUSTOM', ['a', 'b', 'd', 'h', 'n', 'm1', 'm2', 'u1', 'u2']],
  ])('%s', (strategy, expected) => {
    expect(ids(strategy)).toEqual(expected);
  });

  it('puts positioned debts first in CUSTOM, by position then id, the rest by name', () => {
    const positioned = debts.map((d) =>
      d.accountId === 'n'
        ? { ...d, payoffPosition: 0 }
        : d.accountId === 'h'
          ? { ...d, payoffPosition: 2 }
          : d.accountId === 'd'
            ? { ...d, payoffPosition: 2 }
            : d,
    );
    expect(ids('CUSTOM', positioned)).toEqual(['n', 'd', 'h', 'a', 'b', 'm1', 'm2', 'u1', 'u2']);
  });

  it('counts the focus list and the simulated debts', () => {
    expect(orderDebts(debts, 'AVALANCHE')).toMatchObject({ focusCount: 5, simulatedCount: 7 });
  });
});

describe('simulate: edge cases', () => {
  it('never clears a debt whose minimum is below its interest, and stops after 50 years', () => {
    const run = simulate(
      [
        debt('slow', {
          balanceCents: 1_000_000,
          effectiveAprBps: 2400,
          minimumPaymentCents: 10_000,
        }),
      ],
      'AVALANCHE',
      0,
      TODAY,
      true,
    );
    expect(run.months).toHaveLength(MAX_MONTHS);
    expect(run.months.at(-1)?.month).toBe('2076-08');
    expect(lane(run, 'slow')).toMatchObject({
      reason: 'does_not_clear',
      clearMonth: null,
      monthlyInterestCents: 20_000,
    });
    expect(run.debtFreeMonth).toBeNull();
  });

  it('leaves a debt without a minimum out of the simulation and out of the debt-free month', () => {
    const run = simulate(
      [debt('known'), debt('unknown', { minimumPaymentCents: null, balanceCents: 10_000_000 })],
      'AVALANCHE',
      0,
      TODAY,
      true,
    );
    expect(run.months[0]?.payments.map((p) => p.accountId)).toEqual(['known']);
    expect(lane(run, 'unknown')).toMatchObject({
      reason: 'unknown_minimum',
      clearMonth: null,
      monthlyInterestCents: null,
      position: null,
    });
    expect(run.debtFreeMonth).toBe(lane(run, 'known').clearMonth);
    expect(run.debtFreeMonth).not.toBeNull();
  });

  it('has no debt-free month when nothing is simulated', () => {
    const run = simulate(
      [debt('unknown', { minimumPaymentCents: null })],
      'AVALANCHE',
      10_000,
      TODAY,
      true,
    );
    expect(run).toMatchObject({
      months: [],
      thisMonth: [],
      debtFreeMonth: null,
      interestCents: 0,
      paidCents: 0,
    });
  });

  it('pays a minimum-only debt only its minimum, yet frees its minimum into the pot when it clears', () => {
    const small = debt('small', {
      balanceCents: 10_000,
      effectiveAprBps: 0,
      minimumPaymentCents: 5_000,
      minimumOnly: true,
    });
    const big = debt('big', {
      balanceCents: 500_000,
      effectiveAprBps: 1200,
      minimumPaymentCents: 10_000,
    });
    const run = simulate([small, big], 'SNOWBALL', 2_000, TODAY, true);
    expect(lane(run, 'small')).toMatchObject({
      position: null,
      minimumOnly: true,
      focusFrom: null,
      clearMonth: '2026-10',
    });
    expect(extraMonths(run, 'small')).toEqual([]);
    expect(
      run.months.map((m) => m.payments.find((p) => p.accountId === 'big')?.extraCents).slice(0, 3),
    ).toEqual([2_000, 2_000, 7_000]);
    expect(lane(run, 'big')).toMatchObject({
      position: 1,
      focusFrom: '2026-09',
      boostFrom: '2026-11',
    });
  });

  it('clears a debt that starts at zero (or below) in the start month and frees nothing', () => {
    const paid = debt('paid', { balanceCents: -2_500, minimumPaymentCents: 40_000 });
    const open = debt('open', {
      balanceCents: 20_000,
      effectiveAprBps: 0,
      minimumPaymentCents: 5_000,
    });
    const run = simulate([paid, open], 'AVALANCHE', 0, TODAY, true);
    expect(lane(run, 'paid')).toMatchObject({
      reason: 'clears',
      clearMonth: '2026-09',
      monthlyInterestCents: 0,
    });
    expect(run.months[0]?.payments.find((p) => p.accountId === 'paid')).toEqual({
      accountId: 'paid',
      minimumCents: 0,
      extraCents: 0,
      interestCents: 0,
      balanceAfterCents: 0,
      cleared: true,
    });
    // Nothing of its 40,000 minimum reaches the other debt: four months of 5,000.
    expect(run.months.map((m) => m.paidCents)).toEqual([5_000, 5_000, 5_000, 5_000]);
    expect(lane(run, 'open').boostFrom).toBeNull();
  });

  it('keeps freed minimums and unused minimum parts out of the pot without rollover', () => {
    const run = simulate([auto, visa], 'AVALANCHE', 0, TODAY, false);
    expect(run.lanes.every((l) => l.focusFrom === null && l.boostFrom === null)).toBe(true);
    const february = found(run.months.find((m) => m.month === '2027-02'));
    expect(february.paidCents).toBe(9_000);
    expect(run.debtFreeMonth).toBe(lane(run, 'visa').clearMonth);
  });
});

describe('buildPlan', () => {
  const records = [visa, auto].map(
    ({ accountId, name, balanceCents, effectiveAprBps, minimumPaymentCents }) => ({
      accountId,
      name,
      balanceCents,
      effectiveAprBps,
      minimumPaymentCents,
    }),
  );

  it('compares the plan with minimums only and with each strategy', () => {
    const { figures, schedule } = buildPlan(
      records,
      { strategy: 'AVALANCHE', extraCents: 10_000, order: [], minimumOnly: [] },
      TODAY,
    );
    const minimums = simulate([visa, auto], 'AVALANCHE', 0, TODAY, false);
    expect(figures.debtFreeMonth).toBe('2027-07');
    expect(figures.minimumsOnlyMonth).toBe(minimums.debtFreeMonth);
    expect(figures.minimumsOnlyInterestCents).toBe(minimums.interestCents);
    expect(figures.interestAvoidedCents).toBe(minimums.interestCents - figures.interestCents);
    expect(figures.interestAvoidedCents).toBeGreaterThan(0);
    expect(figures.comparison.AVALANCHE).toEqual({
      debtFreeMonth: figures.debtFreeMonth,
      interestCents: figures.interestCents,
      totalPaidCents: figures.totalPaidCents,
    });
    const snowball = simulate([visa, auto], 'SNOWBALL', 10_000, TODAY, true);
    expect(figures.comparison.SNOWBALL).toEqual({
      debtFreeMonth: snowball.debtFreeMonth,
      interestCents: snowball.interestCents,
      totalPaidCents: snowball.paidCents,
    });
    expect(figures.comparison.SNOWBALL.interestCents).toBeGreaterThan(figures.interestCents);
    expect(schedule.baseline).toEqual(minimums.months);
    expect(schedule.months.at(-1)?.month).toBe('2027-07');
  });

  it('takes positions and minimum-only flags from the working plan and treats a negative extra as none', () => {
    const { figures } = buildPlan(
      records,
      { strategy: 'CUSTOM', extraCents: -500, order: ['auto', 'visa'], minimumOnly: ['visa'] },
      TODAY,
    );
    expect(figures.extraCents).toBe(0);
    expect(figures.lanes.map((l) => [l.accountId, l.position, l.minimumOnly])).toEqual([
      ['auto', 1, false],
      ['visa', null, true],
    ]);
  });

  it('leaves the avoided interest unknown when minimums alone never clear', () => {
    const slow = {
      accountId: 's',
      name: 'S',
      balanceCents: 1_000_000,
      effectiveAprBps: 2400,
      minimumPaymentCents: 19_000,
    };
    const { figures } = buildPlan(
      [slow],
      { strategy: 'AVALANCHE', extraCents: 10_000, order: [], minimumOnly: [] },
      TODAY,
    );
    expect(figures.debtFreeMonth).not.toBeNull();
    expect(figures).toMatchObject({
      minimumsOnlyMonth: null,
      minimumsOnlyInterestCents: null,
      interestAvoidedCents: null,
    });
  });
});
