import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../../src/auth/users.js';
import { addDays } from '../../../src/platform/days.js';
import { DAY, sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { householdOf, otherHousehold } from '../../support/ledger-helpers.js';
import { api } from '../../support/money-helpers.js';

interface Point {
  date: string;
  netCents: number;
  assetCents: number;
  debtCents: number;
}
interface HistoryAnswer {
  points: Point[];
  trackingSince: string | null;
}

// Local noon on 2026-12-30: three days on cross the end of the month and of the year.
const clock = testClock(new Date(2026, 11, 30, 12).getTime());
const D = '2026-12-30';
let service: RunningService;
let owner: string;

const history = async (token: string, range = '1m') => {
  const answer = await api<HistoryAnswer>(service, token, 'GET', `/api/plaid/balances/history?range=${range}`);
  expect(answer.status).toBe(200);
  return answer.body;
};
const ok = async (method: string, path: string, body?: unknown) => {
  const answer = await api<{ id: string }>(service, owner, method, path, body);
  expect(answer.status, JSON.stringify(answer.body)).toBe(200);
  return answer.body;
};
const point = (date: string, assetCents: number, debtCents = 0): Point => ({ date, netCents: assetCents + debtCents, assetCents, debtCents });

beforeAll(async () => {
  service = await startService({ now: clock.now });
  const db = service.app.db;
  const householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'By hand', at);
  const userId = findUserByEmail(db, 'member@fenmor.local')!.id;
  db.prepare('DELETE FROM household_members WHERE user_id = ?').run(userId);
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(householdId, userId, 'OWNER', at);
  owner = await sessionOf(service, 'member@fenmor.local');
});
afterAll(() => service.close());

describe('net-worth history', () => {
  it('follows every account from its first day, with manual values as recorded on or before each day, as days pass', async () => {
    expect(await history(owner)).toEqual({ points: [], trackingSince: null });
    // A wallet opened five days ago with 100.00: 20.00 out three days ago, 5.00 in yesterday.
    const wallet = await ok('POST', '/api/plaid/manual/accounts', {
      name: 'Wallet', kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents: 10_000, openingDate: addDays(D, -5),
    });
    await ok('POST', '/api/plaid/manual/transactions', { accountId: wallet.id, date: addDays(D, -3), name: 'Market', amountCents: -2_000 });
    await ok('POST', '/api/plaid/manual/transactions', { accountId: wallet.id, date: addDays(D, -1), name: 'Refund', amountCents: 500 });
    // A house valued at 1,000.00 four days ago and 1,200.00 two days ago; a loan of 500.00 owed since three days ago.
    const house = await ok('POST', '/api/plaid/manual/accounts', {
      name: 'House', kind: 'PROPERTY', balanceMode: 'VALUATION', valueCents: 100_000, valueDate: addDays(D, -4),
    });
    await ok('PUT', `/api/plaid/manual/accounts/${house.id}/value`, { date: addDays(D, -2), valueCents: 120_000 });
    await ok('POST', '/api/plaid/manual/accounts', { name: 'Loan', kind: 'LOAN', balanceMode: 'VALUATION', valueCents: 50_000, valueDate: addDays(D, -3) });

    const seedDay = [
      point(addDays(D, -5), 10_000),
      point(addDays(D, -4), 110_000),
      point(addDays(D, -3), 108_000, -50_000),
      point(addDays(D, -2), 128_000, -50_000),
      point(addDays(D, -1), 128_500, -50_000),
      point(D, 128_500, -50_000),
    ];
    expect(await history(owner)).toEqual({ points: seedDay, trackingSince: addDays(D, -5) });

    // Three days on, into the next year, with nothing new: the past stays, the days since hold today's balances.
    clock.advance(3 * DAY);
    const later = await history(owner, 'all');
    expect(later.trackingSince).toBe(addDays(D, -5));
    expect(later.points).toEqual([...seedDay, point('2026-12-31', 128_500, -50_000), point('2027-01-01', 128_500, -50_000), point('2027-01-02', 128_500, -50_000)]);

    // A value recorded for New Year's Day changes that day and the ones after, not the days before.
    await ok('PUT', `/api/plaid/manual/accounts/${house.id}/value`, { date: '2027-01-01', valueCents: 130_000 });
    const revalued = (await history(owner, 'all')).points;
    expect(revalued.slice(0, 7)).toEqual(later.points.slice(0, 7));
    expect(revalued.slice(7)).toEqual([point('2027-01-01', 138_500, -50_000), point('2027-01-02', 138_500, -50_000)]);
    clock.advance(-3 * DAY);
  });

  it('has a point for every day of a newly linked bank, walked back from its balances through its transactions', async () => {
    const other = await otherHousehold(service, clock.now());
    const householdId = householdOf(service, 'nohousehold@fenmor.local');
    const db = service.app.db;
    const accounts = db
      .prepare('SELECT id, type, current_cents AS cents FROM accounts WHERE household_id = ? AND current_cents IS NOT NULL')
      .all(householdId) as Array<{ id: string; type: string; cents: number }>;
    expect(accounts.length).toBeGreaterThan(0);
    // Worked out here from the rows: the balance at the end of a day is today's less what came after it.
    const onDay = (day: string) =>
      accounts.reduce((sum, account) => {
        const after = db.prepare('SELECT IFNULL(SUM(amount_cents), 0) FROM transactions WHERE account_id = ? AND date > ? AND date <= ?').pluck().get(account.id, day, D) as number;
        const debt = account.type === 'credit' || account.type === 'loan';
        return sum + (debt ? -(account.cents + after) : account.cents - after);
      }, 0);
    const answer = await history(other);
    expect(answer.points).toHaveLength(31);
    expect(answer.points[30]!.date).toBe(D);
    for (const back of [30, 12, 1, 0]) expect(answer.points[30 - back]!.netCents, `${back} days back`).toBe(onDay(addDays(D, -back)));
    expect(answer.trackingSince! < addDays(D, -30)).toBe(true);

    // A week on without a sync, the same days keep their figures.
    clock.advance(7 * DAY);
    const week = await history(await sessionOf(service, 'nohousehold@fenmor.local'));
    expect(week.points.at(-1)!.date).toBe(addDays(D, 7));
    expect(week.points.slice(0, 24)).toEqual(answer.points.slice(7));
    clock.advance(-7 * DAY);
  });

  it('keeps the demo household true on the days after the seed, without a false drop on the last day', async () => {
    const demo = await sessionOf(service, 'demo@fenmor.local');
    const seeded = await history(demo, '3m');
    clock.advance(5 * DAY);
    const later = await history(demo, '3m');
    clock.advance(-5 * DAY);
    const byDate = new Map(later.points.map((p) => [p.date, p]));
    for (const p of seeded.points) if (byDate.has(p.date)) expect(byDate.get(p.date)).toEqual(p);
    // Without new transactions the five days after the seed hold the seed day's net worth.
    const today = seeded.points.at(-1)!;
    for (let back = 0; back <= 5; back++) expect(byDate.get(addDays(D, 5 - back))!.netCents).toBe(today.netCents);
  });
});
