import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { addDays, localDay } from '../src/days.js';
import { pairTransfers } from '../src/transfers.js';
import { testClock } from './auth-helpers.js';
import { startService, type RunningService } from './helpers.js';
import { ledger, ledgerPeople, type TransactionAnswer } from './ledger-helpers.js';
import { api, itemNamed } from './money-helpers.js';

const clock = testClock(Date.parse('2025-03-10T15:00:00Z'));
const today = localDay(clock.now());
let service: RunningService;
let owner: string;
let outsider: string;
let householdId: string;
/** The demo household's accounts by name. */
let accounts: Map<string, string>;

beforeAll(async () => {
  service = await startService({ now: clock.now });
  ({ owner, outsider, householdId } = await ledgerPeople(service, clock.now()));
  accounts = new Map(
    (service.app.db.prepare('SELECT name, id FROM accounts WHERE household_id = ?').all(householdId) as Array<{ name: string; id: string }>).map(
      (row) => [row.name, row.id],
    ),
  );
});
afterAll(async () => {
  await service.close();
});

interface Fixture {
  account: string;
  daysAgo: number;
  cents: number;
  category: string | null;
  detailed?: string;
}

/** Stores a transaction the household recorded by hand (a sync or resync leaves those alone); answers its id. */
function add(t: Fixture): string {
  const id = randomUUID();
  service.app.db
    .prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, plaid_category, plaid_category_detailed, created_at)
       VALUES (?, ?, ?, 'MANUAL', ?, ?, ?, ?, ?, ?)`,
    )
    .run(id, householdId, accounts.get(t.account)!, addDays(today, -t.daysAgo), t.cents, `Move ${t.cents}`, t.category, t.detailed ?? null, new Date(clock.now()).toISOString());
  return id;
}

const pairOf = (id: string) => service.app.db.prepare('SELECT pair_id FROM transactions WHERE id = ?').pluck().get(id) as string | null;

const out = (account: string, cents: number, daysAgo = 10): Fixture => ({ account, daysAgo, cents: -cents, category: 'TRANSFER_OUT' });
const into = (account: string, cents: number, daysAgo = 10): Fixture => ({ account, daysAgo, cents, category: 'TRANSFER_IN' });

describe('transfer pairing', () => {
  const cases: Array<[string, Fixture[], 'paired' | 'unpaired']> = [
    ['out and in between two accounts, two days apart', [out('Everyday Checking', 12_347, 12), into('Rainy Day Savings', 12_347, 10)], 'paired'],
    ['a card payment and the payment on the card', [
      { account: 'Everyday Checking', daysAgo: 9, cents: -45_611, category: 'LOAN_PAYMENTS', detailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT' },
      { account: 'Platypus Rewards Card', daysAgo: 8, cents: 45_611, category: 'LOAN_PAYMENTS', detailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT' },
    ], 'paired'],
    ['halves four days apart', [out('Everyday Checking', 13_001, 14), into('Rainy Day Savings', 13_001, 10)], 'unpaired'],
    ['halves on one account', [out('Everyday Checking', 13_002), into('Everyday Checking', 13_002)], 'unpaired'],
    ['amounts a cent apart', [out('Everyday Checking', 13_003), into('Rainy Day Savings', 13_004)], 'unpaired'],
    ['an inflow that is not a transfer', [out('Everyday Checking', 13_005), { account: 'Rainy Day Savings', daysAgo: 10, cents: 13_005, category: 'INCOME' }], 'unpaired'],
    ['a loan payment that is not a transfer', [
      { account: 'Everyday Checking', daysAgo: 10, cents: -13_006, category: 'LOAN_PAYMENTS', detailed: 'LOAN_PAYMENTS_MORTGAGE_PAYMENT' },
      into('Rainy Day Savings', 13_006),
    ], 'unpaired'],
  ];

  it.each(cases)('%s: %s', (_name, fixtures, outcome) => {
    const ids = fixtures.map(add);
    pairTransfers(service.app.db, householdId);
    const pairs = ids.map(pairOf);
    if (outcome === 'paired') {
      expect(pairs[0]).not.toBeNull();
      expect(pairs[1]).toBe(pairs[0]);
    } else {
      expect(pairs).toEqual([null, null]);
    }
  });

  it('pairs around the days a sync brings, judging their other halves by every match they have', async () => {
    // A new inflow whose only outflow is three days older than the days brought: paired.
    const [olderOut, newIn] = [out('Everyday Checking', 34_001, 3), into('Rainy Day Savings', 34_001, 0)].map(add) as [string, string];
    // A new outflow whose one inflow also matches an outflow six days before the days brought: ambiguous.
    const [oldOut, middleIn, newOut] = [out('Everyday Checking', 34_002, 6), into('Rainy Day Savings', 34_002, 3), out('Joint Checking', 34_002, 0)].map(
      add,
    ) as [string, string, string];
    expect(pairTransfers(service.app.db, householdId, today)).toBe(1);
    expect(pairOf(olderOut)).not.toBeNull();
    expect(pairOf(newIn)).toBe(pairOf(olderOut));
    expect([oldOut, middleIn, newOut].map(pairOf)).toEqual([null, null, null]);
    const review = await api<Array<{ outflow: { id: string }; inflows: Array<{ id: string }> }>>(service, owner, 'GET', '/api/plaid/transactions/pairs/review');
    const groups = review.body.map((group) => [group.outflow.id, group.inflows.map((inflow) => inflow.id)]);
    expect(groups).toEqual(expect.arrayContaining([[oldOut, [middleIn]], [newOut, [middleIn]]]));
  });

  it('shows a pair on both halves and counts it as a transfer in the summary', async () => {
    const ids = [out('Everyday Checking', 23_456, 5), { ...into('Rainy Day Savings', 23_456, 4), category: null }].map(add);
    const before = await ledger(service, owner, { search: 'Move 23456' });
    expect(before.summary).toMatchObject({ count: 1, transferCents: 0, inCents: 23_456 });
    pairTransfers(service.app.db, householdId);
    // The inflow had no category: only transfers by category pair, so nothing happened.
    expect(ids.map(pairOf)).toEqual([null, null]);

    service.app.db.prepare("UPDATE transactions SET plaid_category = 'TRANSFER_IN' WHERE id = ?").run(ids[1]);
    pairTransfers(service.app.db, householdId);
    const [outflow, inflow] = await Promise.all(
      ids.map(async (id) => (await api<TransactionAnswer & { pairedWith: unknown }>(service, owner, 'GET', `/api/plaid/transactions/${id}`)).body),
    );
    expect(outflow).toMatchObject({ paired: true, pairId: inflow!.pairId, pairedWith: { accountName: 'Rainy Day Savings', date: addDays(today, -4), amountCents: 23_456 } });
    expect(inflow).toMatchObject({ paired: true, pairedWith: { accountName: 'Everyday Checking', date: addDays(today, -5), amountCents: -23_456 } });
    const { summary } = await ledger(service, owner, { search: 'Move' });
    expect(summary.transferCents).toBeGreaterThanOrEqual(2 * 23_456);
  });

  it('leaves ambiguous transfers unpaired and lists them for review, and pairs what a sync brings', async () => {
    // One outflow, two possible inflows; two outflows, one possible inflow.
    const [oneOut, firstIn, secondIn] = [out('Everyday Checking', 31_000, 3), into('Rainy Day Savings', 31_000, 2), into('Joint Checking', 31_000, 1)].map(add) as [string, string, string];
    const [firstOut, secondOut, onlyIn] = [out('Everyday Checking', 32_000, 3), out('Joint Checking', 32_000, 2), into('Rainy Day Savings', 32_000, 2)].map(add) as [string, string, string];
    // A plain transfer of today, which the next sync pairs.
    const [todayOut, todayIn] = [out('Joint Checking', 33_000, 0), into('Rainy Day Savings', 33_000, 0)].map(add) as [string, string];

    const platypus = await itemNamed(service, owner, 'First Platypus Bank');
    expect((await api(service, owner, 'POST', `/api/plaid/items/${platypus.id}/sync`)).status).toBe(200);
    expect(pairOf(todayOut)).not.toBeNull();
    expect(pairOf(todayIn)).toBe(pairOf(todayOut));
    for (const id of [oneOut, firstIn, secondIn, firstOut, secondOut, onlyIn]) expect(pairOf(id)).toBeNull();

    const review = await api<Array<{ outflow: { id: string }; inflows: Array<{ id: string }> }>>(service, owner, 'GET', '/api/plaid/transactions/pairs/review');
    expect(review.status).toBe(200);
    const groups = review.body.map((group) => [group.outflow.id, group.inflows.map((inflow) => inflow.id).sort()]);
    expect(groups).toEqual(
      expect.arrayContaining([
        [oneOut, [firstIn, secondIn].sort()],
        [firstOut, [onlyIn]],
        [secondOut, [onlyIn]],
      ]),
    );
    expect(review.body.find((group) => group.outflow.id === oneOut)).toEqual({
      outflow: { id: oneOut, name: 'Move -31000', accountName: 'Everyday Checking', date: addDays(today, -3), amountCents: -31_000 },
      inflows: expect.arrayContaining([
        { id: firstIn, name: 'Move 31000', accountName: 'Rainy Day Savings', date: addDays(today, -2), amountCents: 31_000 },
      ]),
    });
    // Another household sees none of them.
    expect((await api(service, outsider, 'GET', '/api/plaid/transactions/pairs/review')).body).toEqual([]);
  });
});
