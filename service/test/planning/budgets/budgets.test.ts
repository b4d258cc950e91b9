import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../../src/auth/users.js';
import { sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api } from '../../support/money-helpers.js';

interface BudgetsAnswer {
  month: string;
  today: string;
  current: boolean;
  dayOfMonth: number;
  daysInMonth: number;
  budgeted: Array<{ category: string; limitCents: number; spentCents: number; remainingCents: number; over: boolean }>;
  unbudgeted: Array<{ category: string | null; spentCents: number }>;
  budgetedLimitCents: number;
  budgetedSpentCents: number;
  unbudgetedSpentCents: number;
  totalSpentCents: number;
  categories: string[];
}

// Local noon on 2027-02-10, so that "today" is the 10th whatever the machine's zone.
const clock = testClock(new Date(2027, 1, 10, 12).getTime());
let service: RunningService;
/** The owner of an empty household of its own, with one cash account. */
let owner: string;
let viewer: string;
let cashId: string;

async function spend(date: string, amountCents: number, category: string | null, name = 'Purchase'): Promise<string> {
  const added = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/transactions', { accountId: cashId, date, name, amountCents });
  expect(added.status).toBe(200);
  if (category !== null) {
    service.app.db.prepare('UPDATE transactions SET user_category = ? WHERE id = ?').run(category, added.body.id);
  }
  return added.body.id;
}

const month = async (value: string, token = owner) => {
  const answer = await api<BudgetsAnswer>(service, token, 'GET', `/api/plaid/budgets?month=${value}`);
  expect(answer.status).toBe(200);
  return answer.body;
};
const setLimit = (category: string, monthValue: string, limitCents: number | null, token = owner) =>
  api<BudgetsAnswer>(service, token, 'PUT', '/api/plaid/budgets', { category, month: monthValue, limitCents });

beforeAll(async () => {
  service = await startService({ now: clock.now });
  const db = service.app.db;
  const householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Budgeters', at);
  const userId = findUserByEmail(db, 'nohousehold@fenmor.local')!.id;
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(householdId, userId, 'OWNER', at);
  owner = await sessionOf(service, 'nohousehold@fenmor.local');
  viewer = await sessionOf(service, 'viewer@fenmor.local');
  const created = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/accounts', {
    name: 'Wallet',
    kind: 'CASH',
    balanceMode: 'LEDGER',
    openingBalanceCents: 500_000,
    openingDate: '2027-01-01',
  });
  cashId = created.body.id;

  await spend('2027-02-01', -6_000, 'Groceries');
  await spend('2027-02-03', -3_000, 'Groceries');
  await spend('2027-02-04', -12_000, 'Dining');
  await spend('2027-02-05', 50_000, 'Groceries', 'Refund'); // money in spends nothing
  await spend('2027-02-06', -20_000, 'TRANSFER_OUT', 'To savings'); // a transfer spends nothing
  await spend('2027-02-07', -1_500, null, 'Parking'); // uncategorized
  await spend('2027-01-31', -99_999, 'Groceries', 'Last month');
  const split = await spend('2027-02-08', -10_000, null, 'Costco');
  db.prepare('INSERT INTO transaction_splits (transaction_id, position, household_id, category, amount_cents) VALUES (?, ?, ?, ?, ?)').run(
    split,
    0,
    householdId,
    'Groceries',
    -7_000,
  );
  db.prepare('INSERT INTO transaction_splits (transaction_id, position, household_id, category, amount_cents) VALUES (?, ?, ?, ?, ?)').run(
    split,
    1,
    householdId,
    'Household',
    -3_000,
  );
});
afterAll(async () => {
  await service.close();
});

describe('budgets', () => {
  it('counts spend by the spending rule, split parts in their own categories', async () => {
    const answer = await month('2027-02');
    expect(answer).toMatchObject({ month: '2027-02', today: '2027-02-10', current: true, dayOfMonth: 10, daysInMonth: 28 });
    expect(answer.budgeted).toEqual([]);
    // Ordered by spend, the uncategorized spend among them.
    expect(answer.unbudgeted).toEqual([
      { category: 'Groceries', spentCents: 16_000 },
      { category: 'Dining', spentCents: 12_000 },
      { category: 'Household', spentCents: 3_000 },
      { category: null, spentCents: 1_500 },
    ]);
    expect(answer).toMatchObject({ budgetedLimitCents: 0, budgetedSpentCents: 0, unbudgetedSpentCents: 32_500, totalSpentCents: 32_500 });
    expect(answer.categories).toEqual(expect.arrayContaining(['Dining', 'Groceries', 'Household', 'TRANSFER_OUT']));
  });

  it('answers the month after a limit is set, ordered by how much of the limit is spent', async () => {
    const saved = await setLimit('Groceries', '2027-02', 20_000);
    expect(saved.status).toBe(200);
    expect(saved.body.budgeted).toEqual([{ category: 'Groceries', limitCents: 20_000, spentCents: 16_000, remainingCents: 4_000, over: false }]);
    await setLimit('Dining', '2027-02', 10_000);
    await setLimit('Travel', '2027-02', 30_000); // a new category, nothing spent
    await setLimit('Household', '2027-02', 3_750); // 80%, as Groceries: ties by name
    const answer = await month('2027-02');
    expect(answer.budgeted.map((entry) => [entry.category, entry.spentCents, entry.remainingCents, entry.over])).toEqual([
      ['Dining', 12_000, -2_000, true],
      ['Groceries', 16_000, 4_000, false],
      ['Household', 3_000, 750, false],
      ['Travel', 0, 30_000, false],
    ]);
    expect(answer.unbudgeted).toEqual([{ category: null, spentCents: 1_500 }]);
    expect(answer).toMatchObject({
      budgetedLimitCents: 63_750,
      budgetedSpentCents: 31_000,
      unbudgetedSpentCents: 1_500,
      totalSpentCents: 32_500,
    });
    expect(answer.categories).toContain('Travel');
  });

  it('keeps a limit for the months after it was set, not before, until it changes or ends', async () => {
    await setLimit('Groceries', '2027-05', 25_000);
    await setLimit('Dining', '2027-04', null);
    const limits = async (value: string) =>
      Object.fromEntries((await month(value)).budgeted.map((entry) => [entry.category, entry.limitCents]));
    expect(await limits('2027-01')).toEqual({});
    expect(await limits('2027-03')).toEqual({ Dining: 10_000, Groceries: 20_000, Household: 3_750, Travel: 30_000 });
    expect(await limits('2027-06')).toEqual({ Groceries: 25_000, Household: 3_750, Travel: 30_000 });
    const past = await month('2027-01');
    expect(past).toMatchObject({ current: false, daysInMonth: 31, totalSpentCents: 99_999 });
    expect((await month('2028-02')).daysInMonth).toBe(29);
  });

  it.each([
    ['TRANSFER_IN', 'Transfer in is not spending, so it cannot have a budget.'],
    ['TRANSFER_OUT', 'Transfer out is not spending, so it cannot have a budget.'],
    ['INCOME', 'Income is not spending, so it cannot have a budget.'],
  ])('refuses a limit on %s but lets one be cleared', async (category, message) => {
    // Money in under the category puts it in the household's category list.
    await spend('2027-02-10', 1_000, category, 'Money in');
    const refused = await setLimit(category, '2027-02', 10_000);
    expect(refused.status).toBe(400);
    expect((refused.body as unknown as { message: string }).message).toBe(message);
    expect((await month('2027-02')).budgeted.map((entry) => entry.category)).not.toContain(category);
    expect((await setLimit(category, '2027-02', null)).status).toBe(200);
  });

  it('opens the current month without a month, and refuses bad input and view-only members', async () => {
    expect((await api<BudgetsAnswer>(service, owner, 'GET', '/api/plaid/budgets')).body.month).toBe('2027-02');
    expect((await api(service, owner, 'GET', '/api/plaid/budgets?month=2027-13')).status).toBe(400);
    for (const [category, value, limit] of [
      ['Dining', '2027-00', 100],
      ['Dining', '2027-02', 0],
      ['Dining', '2027-02', -5],
      ['Dining', '2027-02', 1.5],
      ['   ', '2027-02', 100],
    ] as const) {
      expect((await setLimit(category, value, limit)).status, `${category} ${value} ${limit}`).toBe(400);
    }
    expect((await setLimit('Dining', '2027-02', 100, viewer)).status).toBe(403);
    // The viewer's household (the demo one) reads its own budgets, not these.
    expect((await month('2027-02', viewer)).budgeted.map((entry) => entry.category)).not.toContain('Travel');
  });
});
