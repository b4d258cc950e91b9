import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../../src/auth/users.js';
import { addDays } from '../../../src/platform/days.js';
import { DAY, sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api } from '../../support/money-helpers.js';

interface SavingsAnswer {
  today: string;
  poolCents: number;
  accounts: Array<{ id: string; name: string; mask: string | null; subtype: string | null; currentCents: number; inPool: boolean }>;
  goals: Array<{ id: string; name: string; targetCents: number; targetDate: string | null; position: number; allocatedCents: number; complete: boolean }>;
  allocatedCents: number;
  unallocatedCents: number;
  observedMonthlyCents: number | null;
  historyDays: number;
}

// Local noon on 2027-02-10, so that "today" is the 10th whatever the machine's zone.
const clock = testClock(new Date(2027, 1, 10, 12).getTime());
const TODAY = '2027-02-10';
let service: RunningService;
/** The owner of an empty household of its own, with two cash accounts. */
let owner: string;
let viewer: string;
let demoOwner: string;
let householdId: string;
let steadyId: string;
let growingId: string;

const savings = async (token = owner) => {
  const answer = await api<SavingsAnswer>(service, token, 'GET', '/api/plaid/savings');
  expect(answer.status).toBe(200);
  return answer.body;
};
const write = (method: string, path: string, body?: unknown, token = owner) =>
  api<SavingsAnswer & { message?: string }>(service, token, method, `/api/plaid/savings${path}`, body);

const cashAccount = async (name: string, openingBalanceCents: number, openingDate: string) => {
  const created = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/accounts', {
    name,
    kind: 'CASH',
    balanceMode: 'LEDGER',
    openingBalanceCents,
    openingDate,
  });
  expect(created.status).toBe(200);
  return created.body.id;
};
/** A register entry `daysBack` days before today. */
const entry = async (accountId: string, daysBack: number, amountCents: number) =>
  expect(
    (await api(service, owner, 'POST', '/api/plaid/manual/transactions', { accountId, date: addDays(TODAY, -daysBack), name: 'Deposit', amountCents })).status,
  ).toBe(200);

beforeAll(async () => {
  service = await startService({ now: clock.now });
  const db = service.app.db;
  householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Savers', at);
  const userId = findUserByEmail(db, 'nohousehold@fenmor.local')!.id;
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(householdId, userId, 'OWNER', at);
  owner = await sessionOf(service, 'nohousehold@fenmor.local');
  viewer = await sessionOf(service, 'viewer@fenmor.local');
  demoOwner = await sessionOf(service, 'demo@fenmor.local');
  // The steady account has held 10,000 since 40 days ago; the growing one opened 28 days ago with
  // 20,100 and gains 100 a day (from the next day) to 22,900 today.
  steadyId = await cashAccount('Steady', 10_000, addDays(TODAY, -40));
  growingId = await cashAccount('Growing', 20_100, addDays(TODAY, -28));
  for (let back = 27; back >= 0; back--) await entry(growingId, back, 100);
});
afterAll(() => service.close());

describe('savings', () => {
  it('starts with no pool and no goals, offering the cash accounts', async () => {
    const answer = await savings();
    expect(answer).toMatchObject({ today: TODAY, poolCents: 0, goals: [], allocatedCents: 0, unallocatedCents: 0, observedMonthlyCents: null, historyDays: 0 });
    expect(answer.accounts.map((a) => [a.name, a.currentCents, a.inPool])).toEqual([
      ['Steady', 10_000, false],
      ['Growing', 22_900, false],
    ]);
  });

  it('counts only days on which every pool account has a balance, and trends from 30 of them as days pass', async () => {
    let answer = (await write('PUT', '/pool', { accountIds: [growingId, steadyId] })).body;
    expect(answer.poolCents).toBe(32_900);
    // The growing account's 28 days before today, and today's balances: 29 days.
    expect([answer.historyDays, answer.observedMonthlyCents]).toEqual([29, null]);

    // A day later, with that day's 100 in the register, the same history is 30 days long.
    clock.advance(DAY);
    await entry(growingId, -1, 100);
    answer = await savings();
    // 100 a day: 3,043.75 a month.
    expect([answer.today, answer.poolCents, answer.historyDays, answer.observedMonthlyCents]).toEqual([addDays(TODAY, 1), 33_000, 30, 3_044]);
    // Nothing was written as the day passed: back on the day before, the figures are as they were.
    service.app.db.prepare('DELETE FROM transactions WHERE account_id = ? AND date = ?').run(growingId, addDays(TODAY, 1));
    service.app.db.prepare('UPDATE accounts SET current_cents = 22_900 WHERE id = ?').run(growingId);
    clock.advance(-DAY);
    expect(await savings()).toMatchObject({ today: TODAY, poolCents: 32_900, historyDays: 29, observedMonthlyCents: null });
  });

  it('adds goals at the end, edits, reorders and deletes them, answering the whole savings', async () => {
    const added = await write('POST', '/goals', { name: '  Car  ', targetCents: 30_000, targetDate: null });
    expect(added.status).toBe(200);
    const car = added.body.goals[0]!;
    expect(car).toMatchObject({ name: 'Car', targetCents: 30_000, allocatedCents: 30_000, complete: true });
    const trip = (await write('POST', '/goals', { name: 'Trip', targetCents: 5_000, targetDate: '2027-06-01' })).body.goals[1]!;
    expect(trip).toMatchObject({ allocatedCents: 2_900, complete: false });

    const edited = await write('PATCH', `/goals/${car.id}`, { name: 'Used car', targetCents: 40_000, targetDate: '2027-12-31' });
    expect(edited.body.goals[0]).toMatchObject({ name: 'Used car', targetDate: '2027-12-31', allocatedCents: 32_900 });

    const reordered = await write('PUT', '/goals/order', { ids: [trip.id, car.id] });
    expect(reordered.body.goals.map((g) => [g.name, g.allocatedCents])).toEqual([
      ['Trip', 5_000],
      ['Used car', 27_900],
    ]);

    const deleted = await write('DELETE', `/goals/${trip.id}`);
    expect(deleted.body.goals.map((g) => g.name)).toEqual(['Used car']);
    expect(deleted.body.allocatedCents).toBe(32_900);
  });

  it.each([
    ['an empty name', 'POST', '/goals', { name: '   ', targetCents: 100, targetDate: null }, 400, 'Give the goal a name.'],
    ['a name over 60 characters', 'POST', '/goals', { name: 'x'.repeat(61), targetCents: 100, targetDate: null }, 400, undefined],
    ['a name with a direction override', 'POST', '/goals', { name: 'Trip\u202Egnp.exe', targetCents: 100, targetDate: null }, 400, 'Goal names cannot contain control or formatting characters.'],
    ['a name with a line break', 'POST', '/goals', { name: 'Trip\nNext', targetCents: 100, targetDate: null }, 400, 'Goal names cannot contain control or formatting characters.'],
    ['a target of zero', 'POST', '/goals', { name: 'A', targetCents: 0, targetDate: null }, 400, undefined],
    ['a target in fractions of a cent', 'POST', '/goals', { name: 'A', targetCents: 10.5, targetDate: null }, 400, undefined],
    ['a date not in the calendar', 'POST', '/goals', { name: 'A', targetCents: 100, targetDate: '2027-02-30' }, 400, 'Enter a valid target date.'],
    ['a missing date field', 'POST', '/goals', { name: 'A', targetCents: 100 }, 400, undefined],
    ['an unknown goal', 'PATCH', '/goals/nope', { name: 'A', targetCents: 100, targetDate: null }, 404, 'Goal not found.'],
    ['deleting an unknown goal', 'DELETE', '/goals/nope', undefined, 404, 'Goal not found.'],
    ['an order missing a goal', 'PUT', '/goals/order', { ids: [] }, 400, 'The order must list every goal once.'],
    ['an order naming a goal twice', 'PUT', '/goals/order', { ids: ['x', 'x'] }, 400, 'The order must list every goal once.'],
    ['a pool with an unknown account', 'PUT', '/pool', { accountIds: ['nope'] }, 400, 'Choose from the accounts listed.'],
  ])('refuses %s', async (_, method, path, body, status, message) => {
    const before = await savings();
    const answer = await write(method, path, body);
    expect(answer.status).toBe(status);
    if (message) expect(answer.body.message).toBe(message);
    expect(await savings()).toEqual(before);
  });

  it("keeps each household to its own goals and accounts", async () => {
    const demo = await savings(demoOwner);
    const demoGoal = demo.goals[0]!;
    const demoChecking = demo.accounts.find((a) => !a.inPool)!;
    expect((await write('PATCH', `/goals/${demoGoal.id}`, { name: 'Mine', targetCents: 1, targetDate: null })).status).toBe(404);
    expect((await write('DELETE', `/goals/${demoGoal.id}`)).status).toBe(404);
    expect((await write('PUT', '/pool', { accountIds: [demoChecking.id] })).status).toBe(400);
    expect(await savings(demoOwner)).toEqual(demo);
  });

  it('lets view-only members read but not change, and refuses callers without a session', async () => {
    expect((await api(service, viewer, 'GET', '/api/plaid/savings')).status).toBe(200);
    const demo = await savings(demoOwner);
    const refusals = await Promise.all([
      write('POST', '/goals', { name: 'A', targetCents: 100, targetDate: null }, viewer),
      write('PATCH', `/goals/${demo.goals[0]!.id}`, { name: 'A', targetCents: 100, targetDate: null }, viewer),
      write('DELETE', `/goals/${demo.goals[0]!.id}`, undefined, viewer),
      write('PUT', '/goals/order', { ids: demo.goals.map((g) => g.id).reverse() }, viewer),
      write('PUT', '/pool', { accountIds: [] }, viewer),
    ]);
    expect(refusals.map((r) => r.status)).toEqual([403, 403, 403, 403, 403]);
    expect(await savings(demoOwner)).toEqual(demo);
    expect((await fetch(`${service.url}/api/plaid/savings`)).status).toBe(401);
  });

  it('keeps a household to 1,000 goals, every one of which can be put in order', async () => {
    const db = service.app.db;
    const have = (await savings()).goals.length;
    const insert = db.prepare('INSERT INTO savings_goals (id, household_id, name, target_cents, target_date, position, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)');
    db.transaction(() => {
      for (let i = have; i < 1000; i++) insert.run(randomUUID(), householdId, `Goal ${String(i)}`, 100, null, i, new Date(clock.now()).toISOString());
    })();
    const full = await savings();
    expect(full.goals).toHaveLength(1000);

    const reversed = full.goals.map((g) => g.id).reverse();
    const reordered = await write('PUT', '/goals/order', { ids: reversed });
    expect(reordered.status).toBe(200);
    expect(reordered.body.goals.map((g) => g.id)).toEqual(reversed);

    const refused = await write('POST', '/goals', { name: 'One more', targetCents: 100, targetDate: null });
    expect([refused.status, refused.body.message]).toEqual([400, 'A household can have up to 1,000 goals. Delete one to add another.']);
    expect((await savings()).goals).toHaveLength(1000);

    db.prepare("DELETE FROM savings_goals WHERE household_id = ? AND name LIKE 'Goal %'").run(householdId);
  });

  it('gives the demo household a pool and goals in every state', async () => {
    const demo = await savings(demoOwner);
    expect(demo.accounts.filter((a) => a.inPool).map((a) => a.name)).toEqual(['Rainy Day Savings', '12-Month CD']);
    expect(demo.observedMonthlyCents).toBeGreaterThan(0);
    const [funded, filling, behind, open] = demo.goals as Array<SavingsAnswer['goals'][number] & { onTrack: boolean | null; projectedDate: string | null }>;
    expect(funded!.complete).toBe(true);
    expect([filling!.complete, filling!.allocatedCents > 0, filling!.onTrack]).toEqual([false, true, true]);
    expect([behind!.allocatedCents, behind!.onTrack]).toEqual([0, false]);
    expect([open!.targetDate, open!.projectedDate !== null]).toEqual([null, true]);
  });
});
