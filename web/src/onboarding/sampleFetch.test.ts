import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TransactionList } from '../money/transactions/types';
import type { BudgetsMonth } from '../planning/budgets/types';
import type { Commitments } from '../planning/dashboard/types';
import type { DebtsResponse } from '../planning/debts/types';
import type { RecurringStreamDetail, RecurringTotals } from '../planning/recurring/types';
import { sampleFetch } from './sampleFetch';

// The pure rules the service answers with, watched: the sample answers must be theirs.
vi.mock('@service/planning/dashboard/rules', async (original) => {
  const rules = await original<typeof import('@service/planning/dashboard/rules')>();
  return { ...rules, commitmentsOf: vi.fn(rules.commitmentsOf), paceOf: vi.fn(rules.paceOf) };
});
vi.mock('@service/planning/budgets/rules', async (original) => {
  const rules = await original<typeof import('@service/planning/budgets/rules')>();
  return { ...rules, budgetsMonthOf: vi.fn(rules.budgetsMonthOf) };
});
vi.mock('@service/planning/debts/rules', async (original) => {
  const rules = await original<typeof import('@service/planning/debts/rules')>();
  return { ...rules, debtsAnswer: vi.fn(rules.debtsAnswer) };
});
vi.mock('@service/planning/savings/rules', async (original) => {
  const rules = await original<typeof import('@service/planning/savings/rules')>();
  return { ...rules, savingsFigures: vi.fn(rules.savingsFigures) };
});

const { commitmentsOf, paceOf } = await import('@service/planning/dashboard/rules');
const { budgetsMonthOf } = await import('@service/planning/budgets/rules');
const { debtsAnswer } = await import('@service/planning/debts/rules');
const { savingsFigures } = await import('@service/planning/savings/rules');

// The sample's today: the 20th of March 2026, local time.
const NOW = new Date(2026, 2, 20, 12, 0, 0);
const API = 'http://127.0.0.1:8787';

function setUp() {
  const passOn = vi.fn<typeof fetch>(() => Promise.resolve(new Response('passed on')));
  const sample = sampleFetch(passOn, () => NOW);
  const get = async <T>(path: string): Promise<T> => {
    const response = await sample(`${API}${path}`);
    expect(response.status).toBe(200);
    return (await response.json()) as T;
  };
  return { passOn, sample, get };
}

describe('sample-data mode', () => {
  beforeEach(() => {
    vi.clearAllMocks();
  });
  afterEach(() => {
    vi.clearAllMocks();
  });

  it.each(['POST', 'put', 'PATCH', 'DELETE'])(
    'answers a %s at once with an empty record and sends nothing',
    async (method) => {
      const { passOn, sample } = setUp();
      const response = await sample(`${API}/api/plaid/budgets`, {
        method,
        body: JSON.stringify({ category: 'Dining', limitCents: 1 }),
      });
      expect(response.status).toBe(200);
      expect(response.headers.get('content-type')).toBe('application/json');
      expect(await response.json()).toEqual({});
      expect(passOn).not.toHaveBeenCalled();
    },
  );

  it('answers a write given as a request the same way', async () => {
    const { passOn, sample } = setUp();
    const response = await sample(
      new Request(`${API}/api/plaid/savings/goals`, { method: 'POST' }),
    );
    expect(await response.json()).toEqual({});
    expect(passOn).not.toHaveBeenCalled();
  });

  it.each([
    ['sign-in calls', '/api/auth/sign-out', 'POST'],
    ['profile calls (the tour completion)', '/api/profile/tour/complete', 'POST'],
    ['addresses outside the API', '/assets/index.js', 'GET'],
    ['reads the sample does not answer', '/api/household', 'GET'],
  ])('passes %s on unchanged', async (_what, path, method) => {
    const { passOn, sample } = setUp();
    await sample(`${API}${path}`, { method });
    expect(passOn).toHaveBeenCalledWith(`${API}${path}`, { method });
  });

  it("sends a month's report PDF as the service's sample report, with the same options", async () => {
    const { passOn, sample } = setUp();
    const options = { headers: { authorization: 'Bearer t' } };
    await sample(`${API}/api/reports/monthly/2026-02/pdf`, options);
    expect(passOn).toHaveBeenCalledWith(`${API}/api/reports/demo/pdf`, options);
  });

  it('lists the transaction rows newest first, searched and filtered, with their summary', async () => {
    const { get, passOn } = setUp();
    const all = await get<TransactionList>('/api/plaid/transactions');
    expect(all.total).toBe(15);
    expect(all.rows[0]).toMatchObject({
      id: 'demo-starbucks-2026-03-19',
      pending: true,
      accountId: 'demo-card',
      institutionName: 'American Express',
    });
    expect(all.rows.find((row) => row.name === "Trader Joe's")?.id).toBe(
      'demo-trader-joe-s-2026-03-10',
    );
    expect(all.rows.find((row) => row.name === 'Netflix')?.accountId).toBe('demo-checking');

    const coffee = await get<TransactionList>('/api/plaid/transactions?search=%20Coffee%20');
    expect(coffee.rows.map((row) => row.name)).toEqual([
      'Blue Bottle Coffee',
      'La Colombe Coffee',
      'Drip Coffee Roasters',
    ]);
    expect(coffee.summary).toMatchObject({ outCents: 1765, inCents: 0, count: 3 });
    const income = await get<TransactionList>('/api/plaid/transactions?category=Income');
    expect(income.summary).toMatchObject({ inCents: 640000, count: 2 });
    expect(passOn).not.toHaveBeenCalled();
  });

  it("computes the budgets, commitments, pace, savings and debts with the service's own rules", async () => {
    const { get } = setUp();
    const budgets = await get<BudgetsMonth>('/api/plaid/budgets');
    expect(budgetsMonthOf).toHaveBeenCalledTimes(1);
    expect(budgets.month).toBe('2026-03');
    // Every seed of this month counts: the five coffee and dining rows, the two grocery runs.
    expect(budgets.budgeted.find((entry) => entry.category === 'Dining')).toMatchObject({
      limitCents: 25000,
      spentCents: 3725,
    });
    expect(budgets.budgeted.find((entry) => entry.category === 'Groceries')?.spentCents).toBe(
      14635,
    );
    const earlier = await get<BudgetsMonth>('/api/plaid/budgets?month=2026-02');
    expect(earlier.month).toBe('2026-02');
    expect(earlier.current).toBe(false);

    const commitments = await get<Commitments>('/api/plaid/insights/commitments');
    expect(commitmentsOf).toHaveBeenCalledTimes(1);
    // Checking's available balance and the savings; no bill falls in the next fourteen days;
    // the forecast's lowest day is the rent's.
    expect(commitments).toMatchObject({
      availableCents: 1728200,
      dueCents: 0,
      lowest: { date: '2026-04-05', balanceCents: 350350 },
    });

    await get('/api/plaid/insights/pace');
    expect(paceOf).toHaveBeenCalledTimes(1);
    await get('/api/plaid/savings');
    expect(savingsFigures).toHaveBeenCalledTimes(1);

    const debts = await get<DebtsResponse>('/api/plaid/debts');
    expect(debtsAnswer).toHaveBeenCalledTimes(1);
    expect(debts).toMatchObject({
      totalCents: 68420,
      weightedAprBps: 2399,
      monthlyMinimumCents: 3500,
      nextDue: { accountId: 'demo-card', date: '2026-04-01', amountCents: 3500 },
    });
    expect(debts.debts[0]?.annualInterestCents).toBe(16414);
  });

  it('gives each recurring stream its monthly figure and two charges, and totals them', async () => {
    const { get } = setUp();
    const list = await get<{ streams: RecurringStreamDetail[]; totals: RecurringTotals }>(
      '/api/plaid/recurring',
    );
    const payroll = list.streams.find((stream) => stream.id === 'demo-payroll');
    expect(payroll).toMatchObject({ monthlyCents: 693333, predictedNextDate: '2026-03-29' });
    expect(payroll?.charges).toEqual([
      expect.objectContaining({
        id: 'demo-payroll-charge-0',
        date: '2026-02-27',
        amountCents: 320000,
      }),
      expect.objectContaining({
        id: 'demo-payroll-charge-1',
        date: '2026-01-28',
        amountCents: 320000,
      }),
    ]);
    expect(list.totals).toEqual({
      outflowMonthlyCents: 192338,
      inflowMonthlyCents: 693333,
      netMonthlyCents: 693333 - 192338,
      alertCount: 0,
    });
  });
});
