import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../../src/auth/users.js';
import { refreshManualBalance } from '../../../src/money/manual/values.js';
import { sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api } from '../../support/money-helpers.js';

interface ForecastAnswer {
  today: string;
  accounts: Array<{
    id: string;
    name: string;
    institutionName: string;
    points: Array<{ date: string; balanceCents: number }>;
    events: Array<{ id: string; streamId: string | null; label: string; date: string; amountCents: number }>;
    lowest: { date: string; balanceCents: number } | null;
  }>;
}

// Local noon on 2027-03-10.
const clock = testClock(new Date(2027, 2, 10, 12).getTime());
let service: RunningService;
let owner: string;
let householdId: string;

/** A cash register of the household's own, opened on 2026-10-01. */
async function register(name: string, openingBalanceCents: number): Promise<string> {
  const created = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/accounts', {
    name, kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents, openingDate: '2026-10-01',
  });
  expect(created.status).toBe(200);
  return created.body.id;
}

/** The same entry on `day` of each month from October to `last` (YYYY-MM). */
function monthly(accountId: string, day: number, last: string, cents: number, name: string, category: string, detailed: string | null = null) {
  const insert = service.app.db.prepare(
    `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key, user_category,
                               plaid_category_detailed, created_at)
     VALUES (?, ?, ?, 'MANUAL', ?, ?, ?, NULL, NULL, ?, ?, ?)`,
  );
  for (const month of ['2026-10', '2026-11', '2026-12', '2027-01', '2027-02', '2027-03']) {
    if (month > last) break;
    insert.run(randomUUID(), householdId, accountId, `${month}-${String(day).padStart(2, '0')}`, cents, name, category, detailed, new Date(clock.now()).toISOString());
  }
  refreshManualBalance(service.app.db, accountId);
}

beforeAll(async () => {
  service = await startService({ now: clock.now });
  const db = service.app.db;
  householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Planners', at);
  const userId = findUserByEmail(db, 'nohousehold@fenmor.local')!.id;
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(householdId, userId, 'OWNER', at);
  owner = await sessionOf(service, 'nohousehold@fenmor.local');
});
afterAll(() => service.close());

describe('the forecast of cash registers with recurring transfers', () => {
  it('projects moves to savings on both accounts and card payments on the account they leave', async () => {
    const jar = await register('Everyday jar', 1_000_000);
    const savings = await register('Savings jar', 0);
    // Rent on the 1st (November to March), 200.00 to savings on the 16th and a 300.00 card payment
    // on the 20th (October to February).
    monthly(jar, 1, '2027-03', -100_000, 'Landlord', 'RENT_AND_UTILITIES');
    monthly(jar, 16, '2027-02', -20_000, 'Transfer to savings', 'TRANSFER_OUT');
    monthly(savings, 16, '2027-02', 20_000, 'Transfer from jar', 'TRANSFER_IN');
    monthly(jar, 20, '2027-02', -30_000, 'Card autopay', 'LOAN_PAYMENTS', 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT');
    // Today: 1,000,000 less six rents, five moves and five payments; savings five moves.
    const answer = await api<ForecastAnswer>(service, owner, 'GET', '/api/plaid/forecast');
    expect(answer.status).toBe(200);
    const [everyday, saved] = answer.body.accounts;
    expect([everyday!.name, everyday!.institutionName, saved!.name]).toEqual(['Everyday jar', 'Manual', 'Savings jar']);
    const moves = (account: ForecastAnswer['accounts'][number]) => account.events.map((event) => [event.date, event.amountCents]);
    expect(moves(everyday!)).toEqual([['2027-03-16', -20_000], ['2027-03-20', -30_000], ['2027-04-01', -100_000]]);
    expect(moves(saved!)).toEqual([['2027-03-16', 20_000]]);
    const on = (account: ForecastAnswer['accounts'][number], date: string) => account.points.find((point) => point.date === date)!.balanceCents;
    expect([on(everyday!, '2027-03-10'), on(everyday!, '2027-03-16'), on(everyday!, '2027-03-20'), on(everyday!, '2027-04-01')]).toEqual([
      150_000, 130_000, 100_000, 0,
    ]);
    expect(everyday!.lowest).toEqual({ date: '2027-04-01', balanceCents: 0 });
    expect([on(saved!, '2027-03-15'), on(saved!, '2027-03-16')]).toEqual([100_000, 120_000]);

    // An adjusted occurrence of the move keeps to it.
    const moved = everyday!.events[0]!;
    const adjusted = await api(service, owner, 'PUT', `/api/plaid/forecast/${jar}/entries/${encodeURIComponent(moved.id)}`, { label: moved.label, date: '2027-03-18', amountCents: -25_000 });
    expect(adjusted.status).toBe(200);
    const again = (await api<ForecastAnswer>(service, owner, 'GET', '/api/plaid/forecast')).body.accounts[0]!;
    expect(moves(again)).toEqual([['2027-03-18', -25_000], ['2027-03-20', -30_000], ['2027-04-01', -100_000]]);
    await api(service, owner, 'DELETE', `/api/plaid/forecast/${jar}/entries/${encodeURIComponent(moved.id)}`);

    // The commitments count the registers' cash beside their bills; the lowest of all cash
    // accounts together sees the move to savings cancel out.
    const commitments = await api<{ availableCents: number; lowest: { date: string; balanceCents: number } | null }>(service, owner, 'GET', '/api/plaid/insights/commitments');
    expect(commitments.body.availableCents).toBe(250_000);
    expect(commitments.body.lowest).toEqual({ date: '2027-04-01', balanceCents: 120_000 });
  });
});

describe('a stream found again at another frequency', () => {
  it('keeps its id and everything the user set on it', async () => {
    const jar = await register('Payout jar', 0);
    const insert = service.app.db.prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key, created_at)
       VALUES (?, ?, ?, 'MANUAL', ?, 50000, 'Gig payout', 'Gig payout', 'gig-payout', ?)`,
    );
    const pay = (date: string) => insert.run(randomUUID(), householdId, jar, date, new Date(clock.now()).toISOString());
    // Every two weeks, the last on 2027-02-19.
    for (const date of ['2027-01-08', '2027-01-22', '2027-02-05', '2027-02-19']) pay(date);
    refreshManualBalance(service.app.db, jar);
    const find = async () => {
      expect((await api(service, owner, 'POST', '/api/plaid/recurring/refresh')).status).toBe(200);
      const list = await api<{ streams: Array<{ id: string; label: string; frequency: string; lifecycle: string; cancelNote: string | null; dismissedFlags: string[] }> }>(service, owner, 'GET', '/api/plaid/recurring');
      return list.body.streams.find((stream) => stream.label === 'Gig payout')!;
    };
    const before = await find();
    expect(before.frequency).toBe('BIWEEKLY');
    expect((await api(service, owner, 'PATCH', `/api/plaid/recurring/${before.id}/lifecycle`, { lifecycle: 'CANCELLING', cancelEffective: '2027-04-30', cancelNote: 'Last gig in April' })).status).toBe(200);
    expect((await api(service, owner, 'POST', `/api/plaid/recurring/${before.id}/dismiss`, { flag: 'new_stream' })).status).toBe(200);
    const entry = `${before.id}:2027-03-19`;
    expect((await api(service, owner, 'PUT', `/api/plaid/forecast/${jar}/entries/${encodeURIComponent(entry)}`, { label: 'Gig payout', date: '2027-03-20', amountCents: 40_000 })).status).toBe(200);

    // The next payout arrives 16 days later: the stream is now twice a month.
    pay('2027-03-07');
    refreshManualBalance(service.app.db, jar);
    const after = await find();
    expect(after).toMatchObject({ id: before.id, frequency: 'SEMI_MONTHLY', lifecycle: 'CANCELLING', cancelNote: 'Last gig in April', dismissedFlags: ['new_stream'] });
    const forecast = (await api<ForecastAnswer>(service, owner, 'GET', '/api/plaid/forecast')).body;
    const events = forecast.accounts.find((account) => account.id === jar)!.events;
    expect(events.find((event) => event.id === entry)?.streamId).toBe(before.id);
  });
});
