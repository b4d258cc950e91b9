import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { annualInterestCents, effectiveAprBps, paydownPercent, weightedAprBps } from '../../../src/planning/debts/storage.js';
import type { AprSlice } from '../../../src/planning/debts/schemas.js';
import { findUserByEmail } from '../../../src/auth/users.js';
import { sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api } from '../../support/money-helpers.js';

interface DebtAnswer {
  accountId: string;
  name: string;
  origin: string;
  kind: string;
  editable: boolean;
  balanceCents: number;
  effectiveAprBps: number | null;
  annualInterestCents: number | null;
  paydownPercent: number | null;
  minimumPaymentCents: number | null;
  nextDueDate: string | null;
  payoffPosition: number | null;
  minimumOnly: boolean;
  interestRateBps: number | null;
  aprs: AprSlice[];
}
interface DebtsAnswer {
  today: string;
  totalCents: number;
  weightedAprBps: number | null;
  monthlyMinimumCents: number | null;
  nextDue: { accountId: string; name: string; date: string; amountCents: number | null } | null;
  debts: DebtAnswer[];
  plan: { strategy: string; extraCents: number };
}

const clock = testClock(Date.parse('2026-09-14T15:00:00Z'));
let service: RunningService;
let owner: string;
let viewer: string;
let outsider: string;

const getDebts = async (token = owner) => (await api<DebtsAnswer>(service, token, 'GET', '/api/plaid/debts')).body;
const named = (answer: DebtsAnswer, name: string) => answer.debts.find((debt) => debt.name === name)!;

beforeAll(async () => {
  service = await startService({ now: clock.now });
  [owner, viewer, outsider] = (await Promise.all(
    ['demo@fenmor.local', 'viewer@fenmor.local', 'nohousehold@fenmor.local'].map((email) => sessionOf(service, email)),
  )) as [string, string, string];
  // A second household with a linked card of its own.
  const db = service.app.db;
  const householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Elsewhere', at);
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(
    householdId,
    findUserByEmail(db, 'nohousehold@fenmor.local')!.id,
    'OWNER',
    at,
  );
});
afterAll(async () => {
  await service.close();
});

describe('debt figures', () => {
  it.each<[number | null, AprSlice[], number | null]>([
    [1299, [{ type: 'purchase_apr', aprBps: 2000, balanceSubjectToAprCents: 100 }], 1299],
    [null, [{ type: 'cash_apr', aprBps: 2900, balanceSubjectToAprCents: 1 }, { type: 'purchase_apr', aprBps: 1900, balanceSubjectToAprCents: null }], 1900],
    [null, [{ type: 'cash_apr', aprBps: 2900, balanceSubjectToAprCents: 1 }, { type: 'special', aprBps: 3100, balanceSubjectToAprCents: null }], 3100],
    [null, [], null],
  ])('the effective rate of %s with %j is %s', (rate, aprs, expected) => {
    expect(effectiveAprBps(rate, aprs)).toBe(expected);
  });

  it('charges annual interest on the reported slices, else on the whole balance at the effective rate', () => {
    const slices: AprSlice[] = [
      { type: 'purchase_apr', aprBps: 2199, balanceSubjectToAprCents: 52_420 },
      { type: 'cash_apr', aprBps: 2899, balanceSubjectToAprCents: 16_000 },
      { type: 'special', aprBps: 0, balanceSubjectToAprCents: null },
    ];
    expect(annualInterestCents({ aprs: slices, effectiveAprBps: 2199, balanceCents: 68_420 })).toBe(16_166);
    expect(annualInterestCents({ aprs: [], effectiveAprBps: 600, balanceCents: 120_000 })).toBe(7_200);
    expect(annualInterestCents({ aprs: [], effectiveAprBps: null, balanceCents: 120_000 })).toBeNull();
    // Only slices with a balance above zero weigh in.
    expect(
      weightedAprBps([
        { aprs: [{ type: 'purchase_apr', aprBps: 2499, balanceSubjectToAprCents: 0 }], effectiveAprBps: 2499, balanceCents: 0 },
        { aprs: [], effectiveAprBps: 600, balanceCents: 100 },
        { aprs: [], effectiveAprBps: 1200, balanceCents: 300 },
      ]),
    ).toBe(1050);
    expect(weightedAprBps([{ aprs: [], effectiveAprBps: null, balanceCents: 100 }])).toBeNull();
  });

  it.each([
    [100_000, 25_000, 75],
    [100_000, 150_000, 0],
    [100_000, -10, 100],
    [0, 5, null],
    [null, 5, null],
  ])('paydown of %s with %s owed is %s', (principal, balance, expected) => {
    expect(paydownPercent(principal, balance)).toBe(expected);
  });
});

describe('GET /api/plaid/debts', () => {
  it("answers the demo household's cards and loans with their figures", async () => {
    const answer = await getDebts();
    expect(answer.today).toBe('2026-09-14');
    expect(answer.debts.map((debt) => [debt.name, debt.origin, debt.kind, debt.effectiveAprBps])).toEqual([
      ['Paisley Cash Back', 'PLAID', 'CREDIT', 2499],
      ['Platypus Rewards Card', 'PLAID', 'CREDIT', 2199],
      ['Home Mortgage', 'PLAID', 'MORTGAGE', 612],
      ['Car Loan', 'MANUAL', 'AUTO', 549],
    ]);
    expect(answer).toMatchObject({
      totalCents: 68_420 + 31_240_000 + 920_000,
      weightedAprBps: 614,
      monthlyMinimumCents: 3_500 + 206_500 + 27_500,
      nextDue: { name: 'Platypus Rewards Card', date: '2026-09-23', amountCents: 3_500 },
      plan: { strategy: 'AVALANCHE', extraCents: 0 },
    });
    expect(named(answer, 'Platypus Rewards Card')).toMatchObject({ annualInterestCents: 16_166, paydownPercent: null, editable: true });
    expect(named(answer, 'Home Mortgage').paydownPercent).toBeCloseTo(8.1176, 3);
    expect(named(answer, 'Paisley Cash Back')).toMatchObject({ balanceCents: 0, annualInterestCents: 0, nextDueDate: null, minimumPaymentCents: null });
  });

  it('marks debts read-only for a view-only member and answers an empty list to a household without debts', async () => {
    expect((await getDebts(viewer)).debts.every((debt) => !debt.editable)).toBe(true);
    expect(await getDebts(outsider)).toMatchObject({ debts: [], totalCents: 0, weightedAprBps: null, monthlyMinimumCents: null, nextDue: null });
  });

  it('reads a manual loan with its liability columns and skips due dates before today', async () => {
    const db = service.app.db;
    const householdId = db.prepare('SELECT household_id FROM accounts WHERE name = ?').pluck().get('Car Loan') as string;
    const id = randomUUID();
    db.prepare(
      `INSERT INTO accounts (id, household_id, name, type, current_cents, manual_kind, balance_mode, debt_kind,
                             minimum_payment_cents, next_due_date, created_at)
       VALUES (?, ?, 'Student Loan', 'loan', 1500000, 'LOAN', 'VALUATION', 'STUDENT', 16000, '2026-09-01', ?)`,
    ).run(id, householdId, new Date(clock.now()).toISOString());
    try {
      const answer = await getDebts();
      expect(named(answer, 'Student Loan')).toMatchObject({ origin: 'MANUAL', kind: 'STUDENT', effectiveAprBps: null, annualInterestCents: null });
      expect(answer.debts.at(-1)!.name).toBe('Student Loan');
      expect(answer.nextDue!.name).toBe('Platypus Rewards Card');
    } finally {
      db.prepare('DELETE FROM accounts WHERE id = ?').run(id);
    }
  });
});

describe('PUT /api/plaid/debts/plan', () => {
  it('stores the strategy, extra, custom order and minimum-only debts, and answers the debts', async () => {
    const before = await getDebts();
    const [paisley, card, mortgage, car] = before.debts.map((debt) => debt.accountId) as [string, string, string, string];
    const saved = await api<DebtsAnswer>(service, owner, 'PUT', '/api/plaid/debts/plan', {
      strategy: 'CUSTOM',
      extraCents: 25_000,
      // A repeated id and one that is no debt of this household are dropped.
      order: [car, card, car, 'not-a-debt'],
      minimumOnly: [mortgage],
    });
    expect(saved.status).toBe(200);
    expect(saved.body.plan).toMatchObject({ strategy: 'CUSTOM', extraCents: 25_000 });
    const positions = Object.fromEntries(saved.body.debts.map((debt) => [debt.accountId, [debt.payoffPosition, debt.minimumOnly]]));
    expect(positions).toEqual({ [car]: [0, false], [card]: [1, false], [mortgage]: [null, true], [paisley]: [null, false] });
    expect(await getDebts()).toEqual(saved.body);

    await api(service, owner, 'PUT', '/api/plaid/debts/plan', { strategy: 'AVALANCHE', extraCents: 0, order: [], minimumOnly: [] });
    expect((await getDebts()).debts.every((debt) => debt.payoffPosition === null && !debt.minimumOnly)).toBe(true);
  });

  it.each([
    [{ strategy: 'FASTEST', extraCents: 0, order: [], minimumOnly: [] }],
    [{ strategy: 'AVALANCHE', extraCents: 100_000_001, order: [], minimumOnly: [] }],
    [{ strategy: 'AVALANCHE', extraCents: -1, order: [], minimumOnly: [] }],
    [{ strategy: 'AVALANCHE', extraCents: 10.5, order: [], minimumOnly: [] }],
    [{ strategy: 'AVALANCHE', extraCents: 0, order: [] }],
  ])('refuses %j', async (body) => {
    const answer = await api<{ message: string }>(service, owner, 'PUT', '/api/plaid/debts/plan', body);
    expect(answer.status).toBe(400);
    expect(answer.body.message).toBeTruthy();
  });

  it("refuses view-only members and leaves other households' debts alone", async () => {
    const plan = { strategy: 'SNOWBALL', extraCents: 100, order: [], minimumOnly: [] };
    expect((await api(service, viewer, 'PUT', '/api/plaid/debts/plan', plan)).status).toBe(403);
    const card = named(await getDebts(), 'Platypus Rewards Card').accountId;
    const other = await api<DebtsAnswer>(service, outsider, 'PUT', '/api/plaid/debts/plan', { ...plan, order: [card], minimumOnly: [card] });
    expect(other.status).toBe(200);
    expect(named(await getDebts(), 'Platypus Rewards Card')).toMatchObject({ payoffPosition: null, minimumOnly: false });
    expect((await getDebts()).plan.strategy).toBe('AVALANCHE');
  });
});

describe('PATCH /api/plaid/debts/<accountId>/liability', () => {
  const liability = {
    kind: 'CREDIT',
    interestRateBps: 1999,
    minimumPaymentCents: 4_000,
    nextDueDate: '2026-10-02',
    originationPrincipalCents: null,
    expectedPayoffDate: null,
  };

  it("stores a linked debt's details", async () => {
    const card = named(await getDebts(), 'Platypus Rewards Card');
    const patched = await api(service, owner, 'PATCH', `/api/plaid/debts/${card.accountId}/liability`, liability);
    expect(patched.status).toBe(200);
    expect(named(await getDebts(), 'Platypus Rewards Card')).toMatchObject({
      interestRateBps: 1999,
      effectiveAprBps: 1999,
      minimumPaymentCents: 4_000,
      nextDueDate: '2026-10-02',
    });
  });

  it.each<[string, Record<string, unknown>]>([
    ['a day that does not exist', { nextDueDate: '2026-02-30' }],
    ['a day in another format', { expectedPayoffDate: '10/02/2026' }],
    ['a rate above 1000%', { interestRateBps: 100_001 }],
    ['a negative minimum', { minimumPaymentCents: -1 }],
    ['an unknown kind', { kind: 'BOAT' }],
  ])('refuses %s', async (_, change) => {
    const card = named(await getDebts(), 'Platypus Rewards Card');
    expect((await api(service, owner, 'PATCH', `/api/plaid/debts/${card.accountId}/liability`, { ...liability, ...change })).status).toBe(400);
  });

  it('answers 404 for a manual debt, an unknown account and a debt of another household, 403 for a viewer', async () => {
    const answer = await getDebts();
    const car = named(answer, 'Car Loan').accountId;
    const card = named(answer, 'Platypus Rewards Card').accountId;
    expect((await api(service, owner, 'PATCH', `/api/plaid/debts/${car}/liability`, liability)).status).toBe(404);
    expect((await api(service, owner, 'PATCH', '/api/plaid/debts/nope/liability', liability)).status).toBe(404);
    expect((await api(service, outsider, 'PATCH', `/api/plaid/debts/${card}/liability`, liability)).status).toBe(404);
    expect((await api(service, viewer, 'PATCH', `/api/plaid/debts/${card}/liability`, liability)).status).toBe(403);
  });
});
