import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { addDays, daysBetween, localDay } from '../../src/platform/days.js';
import { paceOf } from '../../src/planning/dashboard/storage.js';
import { addMonths, detectStreams } from '../../src/planning/recurring/rules.js';
import { detectHouseholdStreams, NOT_TRANSFER_SQL } from '../../src/planning/recurring/storage.js';
import { DEMO_HOUSEHOLD_NAME } from '../../src/demo/seed.js';
import { merchantKeyOf } from '../../src/demo/transaction-generator.js';
import { DAY, sessionOf, testClock } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';
import { ledgerPeople } from '../support/ledger-helpers.js';
import { api } from '../support/money-helpers.js';

const clock = testClock(Date.parse('2026-06-20T15:00:00Z'));
const today = localDay(clock.now());
let service: RunningService;
let owner: string;
let viewer: string;
let outsider: string;

interface StreamAnswer {
  id: string;
  accountId: string;
  accountName: string;
  accountMask: string | null;
  merchantKey: string;
  label: string;
  direction: string;
  frequency: string;
  averageCents: number;
  monthlyCents: number;
  predictedNextDate: string | null;
  missingSince: string | null;
  lifecycle: string;
  cancelEffective: string | null;
  cancelNote: string | null;
  cancelledAt: string | null;
  flags: Array<{ key: string; severity: string; dismissed: boolean }>;
  dismissedFlags: string[];
  chargeCount: number;
}
interface StreamDetailAnswer extends StreamAnswer {
  charges: Array<{ id: string; date: string; amountCents: number; accountName: string; institutionName: string }>;
}
interface RecurringAnswer {
  streams: StreamAnswer[];
  totals: { outflowMonthlyCents: number; inflowMonthlyCents: number; netMonthlyCents: number; alertCount: number };
  today: string;
}
interface ForecastAnswer {
  today: string;
  end: string;
  accounts: Array<{
    id: string;
    name: string;
    points: Array<{ date: string; balanceCents: number }>;
    events: Array<{ id: string; streamId: string | null; label: string; date: string; amountCents: number; manual: boolean }>;
    lowest: { date: string; balanceCents: number } | null;
  }>;
}

const recurring = async (token = owner) => (await api<RecurringAnswer>(service, token, 'GET', '/api/plaid/recurring')).body;
const forecast = async () => (await api<ForecastAnswer>(service, owner, 'GET', '/api/plaid/forecast')).body;
const streamOf = (list: RecurringAnswer, label: string, flag?: string) =>
  list.streams.find((stream) => stream.label === label && (flag === undefined || stream.flags.some((f) => f.key === flag)))!;

beforeAll(async () => {
  service = await startService({ now: clock.now });
  ({ owner, viewer, outsider } = await ledgerPeople(service, clock.now()));
});
afterAll(async () => {
  await service.close();
});

describe('recurring streams of the demo household', () => {
  it('lists streams of every direction, frequency and state, with totals from their monthly figures', async () => {
    const list = await recurring();
    expect(list.today).toBe(today);
    expect(new Set(list.streams.map((stream) => stream.direction))).toEqual(new Set(['INFLOW', 'OUTFLOW']));
    expect(new Set(list.streams.map((stream) => stream.frequency))).toEqual(new Set(['WEEKLY', 'BIWEEKLY', 'SEMI_MONTHLY', 'MONTHLY', 'ANNUALLY']));
    expect(new Set(list.streams.map((stream) => stream.lifecycle))).toEqual(new Set(['ACTIVE', 'CANCELLING', 'CANCELLED']));
    const flags = new Set(list.streams.flatMap((stream) => stream.flags.map((flag) => flag.key)));
    for (const key of ['zombie', 'price_increased', 'trial_converted', 'new_stream', 'dormant', 'ending_soon']) expect(flags).toContain(key);

    const running = list.streams.filter((stream) => stream.missingSince === null && stream.lifecycle !== 'CANCELLED');
    const sum = (direction: string) => running.filter((s) => s.direction === direction).reduce((total, s) => total + s.monthlyCents, 0);
    expect(list.totals.outflowMonthlyCents).toBe(sum('OUTFLOW'));
    expect(list.totals.inflowMonthlyCents).toBe(sum('INFLOW'));
    expect(list.totals.netMonthlyCents).toBe(sum('INFLOW') - sum('OUTFLOW'));
    expect(list.totals.alertCount).toBe(3);

    const netflix = list.streams.find((stream) => stream.label === 'Netflix')!;
    expect(netflix).toMatchObject({ frequency: 'MONTHLY', averageCents: 1549, monthlyCents: 1549, direction: 'OUTFLOW' });
    // The list leaves the histories out; one stream's answer has them, oldest first.
    expect(netflix).not.toHaveProperty('charges');
    const detail = await api<StreamDetailAnswer>(service, owner, 'GET', `/api/plaid/recurring/${netflix.id}`);
    expect(detail.status).toBe(200);
    expect(detail.body).toMatchObject({ ...netflix });
    expect(detail.body.charges).toHaveLength(netflix.chargeCount);
    expect(detail.body.charges.every((charge) => charge.amountCents === -1549)).toBe(true);
    expect(detail.body.charges.map((charge) => charge.date)).toEqual(detail.body.charges.map((charge) => charge.date).sort());
    expect(detail.body.charges[0]).toMatchObject({ accountName: expect.any(String), institutionName: expect.any(String) });
    // Each stream names its account, so streams of one name on two accounts can be told apart.
    expect(netflix.accountName).toBe(detail.body.charges[0]!.accountName);
    const accounts = new Map(list.streams.map((stream) => [stream.accountId, stream.accountName]));
    const names = service.app.db.prepare('SELECT id, name FROM accounts WHERE id IN (SELECT value FROM json_each(?))').all(JSON.stringify([...accounts.keys()])) as Array<{ id: string; name: string }>;
    expect(new Map(names.map((row) => [row.id, row.name]))).toEqual(accounts);
    // The weekly market comes to 52/12 of its average a month.
    const market = streamOf(list, 'Farmers Market');
    expect(market.monthlyCents).toBe(Math.floor((market.averageCents * 52) / 12 + 0.5));
  });

  it('keeps lifecycle marks and dismissed flags through a re-detect', async () => {
    const hulu = streamOf(await recurring(), 'Hulu');
    expect((await api(service, owner, 'POST', `/api/plaid/recurring/${hulu.id}/dismiss`, { flag: 'price_increased' })).status).toBe(200);
    const patch = { lifecycle: 'CANCELLING', cancelEffective: addDays(today, 20), cancelNote: '  Call on the 3rd  ' };
    expect((await api(service, owner, 'PATCH', `/api/plaid/recurring/${hulu.id}/lifecycle`, patch)).status).toBe(200);
    expect((await api(service, owner, 'POST', '/api/plaid/recurring/refresh')).status).toBe(200);

    const again = (await recurring()).streams.find((stream) => stream.id === hulu.id)!;
    expect(again).toMatchObject({ lifecycle: 'CANCELLING', cancelEffective: addDays(today, 20), cancelNote: 'Call on the 3rd', dismissedFlags: ['price_increased'] });
    expect(again.flags).toContainEqual({ key: 'price_increased', severity: 'warn', dismissed: true });

    expect((await api(service, owner, 'DELETE', `/api/plaid/recurring/${hulu.id}/dismiss/price_increased`)).status).toBe(200);
    expect((await api(service, owner, 'PATCH', `/api/plaid/recurring/${hulu.id}/lifecycle`, { lifecycle: 'CANCELLED', cancelEffective: null, cancelNote: null })).status).toBe(200);
    const cancelled = (await recurring()).streams.find((stream) => stream.id === hulu.id)!;
    expect(cancelled).toMatchObject({ lifecycle: 'CANCELLED', cancelEffective: null, cancelNote: null, dismissedFlags: [] });
    expect(cancelled.cancelledAt).toBe(new Date(clock.now()).toISOString());
  });

  it.each([
    ['a made-up flag', 'made_up', 400],
    ['a flag the service raises', 'dormant', 200],
  ])('dismisses %s only if the service knows it', async (_name, flag, status) => {
    const { id } = (await recurring()).streams[0]!;
    expect((await api(service, owner, 'POST', `/api/plaid/recurring/${id}/dismiss`, { flag })).status).toBe(status);
    const stream = (await recurring()).streams.find((s) => s.id === id)!;
    expect(stream.dismissedFlags.includes(flag)).toBe(status === 200);
    expect((await api(service, owner, 'DELETE', `/api/plaid/recurring/${id}/dismiss/${flag}`)).status).toBe(200);
  });

  it.each([
    ['an unknown lifecycle', { lifecycle: 'PAUSED' }, 400],
    ['a day that does not exist', { lifecycle: 'CANCELLING', cancelEffective: '2026-02-30' }, 400],
    ['a note that is too long', { lifecycle: 'CANCELLED', cancelNote: 'x'.repeat(501) }, 400],
    ['a note with a direction override', { lifecycle: 'CANCELLED', cancelNote: 'Done \u202Eevil' }, 400],
    ['a note with a zero-width joiner', { lifecycle: 'CANCELLED', cancelNote: 'Do\u200Dne' }, 400],
  ])('refuses %s', async (_name, body, status) => {
    const { id } = (await recurring()).streams[0]!;
    expect((await api(service, owner, 'PATCH', `/api/plaid/recurring/${id}/lifecycle`, body)).status).toBe(status);
  });

  it('finds in SQL the same streams as the rule finds over every transaction, manual ones without a merchant included', async () => {
    const db = service.app.db;
    const householdId = db.prepare('SELECT id FROM households WHERE name = ?').pluck().get(DEMO_HOUSEHOLD_NAME) as string;
    // A cash register's monthly entry without a merchant name: grouped by the key of its name.
    const register = db.prepare('SELECT id FROM accounts WHERE household_id = ? AND type = ? LIMIT 1').pluck().get(householdId, 'depository') as string;
    const insert = db.prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, created_at)
       VALUES (?, ?, ?, 'MANUAL', ?, -4500, 'Piano Lessons', ?)`,
    );
    for (const month of [1, 2, 3, 4]) insert.run(`piano-${month}`, householdId, register, addMonths(today, -month, 10), new Date(clock.now()).toISOString());
    detectHouseholdStreams(db, householdId, clock.now(), today);

    const all = db
      .prepare(
        `SELECT t.id, t.account_id AS accountId, t.date, t.amount_cents AS amountCents, t.merchant_key AS merchantKey,
                COALESCE(t.merchant_name, t.name) AS label
           FROM transactions t JOIN accounts a ON a.id = t.account_id
          WHERE t.household_id = ? AND t.hidden = 0 AND t.date <= ? AND (a.type IN ('depository', 'credit') OR a.balance_mode = 'LEDGER')
            AND ${NOT_TRANSFER_SQL}`,
      )
      .all(householdId, today) as Array<{ id: string; accountId: string; date: string; amountCents: number; merchantKey: string | null; label: string }>;
    const inputs = all.flatMap((row) => {
      const merchantKey = row.merchantKey ?? merchantKeyOf(row.label);
      return merchantKey === null ? [] : [{ ...row, merchantKey }];
    });
    const expected = detectStreams(inputs, today).map((stream) => [stream.accountId, stream.merchantKey, stream.direction, stream.frequency, stream.chargeIds.length]);
    const stored = db
      .prepare('SELECT account_id, merchant_key, direction, frequency, charge_count FROM recurring_streams WHERE household_id = ?')
      .raw()
      .all(householdId);
    expect(expected).toContainEqual([register, 'piano-lessons', 'OUTFLOW', 'MONTHLY', 4]);
    expect(stored).toEqual(expect.arrayContaining(expected));
    expect(stored).toHaveLength(expected.length);
    db.prepare("DELETE FROM transactions WHERE id LIKE 'piano-%'").run();
    detectHouseholdStreams(db, householdId, clock.now(), today);
  });

  it('finds the streams again after a sync', async () => {
    const db = service.app.db;
    const householdId = db.prepare('SELECT id FROM households WHERE name = ?').pluck().get(DEMO_HOUSEHOLD_NAME) as string;
    const [item] = (await api<Array<{ id: string }>>(service, owner, 'GET', '/api/plaid/items')).body;
    const account = db.prepare('SELECT id FROM accounts WHERE item_id = ? AND type = ? LIMIT 1').pluck().get(item!.id, 'depository') as string;
    await recurring();
    // Transactions the bank reported since the streams were last found.
    const insert = db.prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key, created_at)
       VALUES (?, ?, ?, 'PLAID', ?, -2599, 'GYM', 'Harbor Gym', 'harbor-gym', ?)`,
    );
    for (const month of [0, 1, 2]) insert.run(`gym-${month}`, householdId, account, addMonths(today, -month, 3), new Date(clock.now()).toISOString());
    expect((await recurring()).streams.some((stream) => stream.merchantKey === 'harbor-gym')).toBe(false);

    // The sync finds the streams of the item's accounts again and leaves the other accounts' as they are.
    const itemAccounts = db.prepare('SELECT id FROM accounts WHERE item_id = ?').pluck().all(item!.id) as string[];
    const othersBefore = (await recurring()).streams.filter((stream) => !itemAccounts.includes(stream.accountId));
    expect(othersBefore.length).toBeGreaterThan(0);
    expect((await api(service, owner, 'POST', `/api/plaid/items/${item!.id}/sync`)).status).toBe(200);
    const after = await recurring();
    expect(streamOf(after, 'Harbor Gym')).toMatchObject({ frequency: 'MONTHLY', chargeCount: 3, accountId: account });
    expect(after.streams.filter((stream) => !itemAccounts.includes(stream.accountId))).toEqual(othersBefore);
    db.prepare("DELETE FROM transactions WHERE id LIKE 'gym-%'").run();
    detectHouseholdStreams(db, householdId, clock.now(), today);
  });

  it('keeps streams to their household and writes to members who may write', async () => {
    const { id } = (await recurring()).streams[0]!;
    expect((await recurring(viewer)).streams.length).toBeGreaterThan(0);
    expect((await api(service, viewer, 'POST', '/api/plaid/recurring/refresh')).status).toBe(403);
    expect((await api(service, viewer, 'POST', `/api/plaid/recurring/${id}/dismiss`, { flag: 'new_stream' })).status).toBe(403);
    expect((await api(service, outsider, 'PATCH', `/api/plaid/recurring/${id}/lifecycle`, { lifecycle: 'ACTIVE' })).status).toBe(404);
    expect((await api(service, outsider, 'GET', '/api/plaid/recurring')).status).toBe(200);
    expect((await api(service, viewer, 'GET', `/api/plaid/recurring/${id}`)).status).toBe(200);
    expect((await api(service, outsider, 'GET', `/api/plaid/recurring/${id}`)).status).toBe(404);
  });
});

describe('the forecast', () => {
  it('projects each bank account from its balance through the expected charges of its streams', async () => {
    const answer = await forecast();
    expect(answer).toMatchObject({ today, end: addDays(today, 30) });
    const list = await recurring();
    for (const account of answer.accounts) {
      expect(account.points.map((point) => point.date)).toEqual(Array.from({ length: 31 }, (_, i) => addDays(today, i)));
      let balance = account.points[0]!.balanceCents - account.events.filter((e) => e.date === today).reduce((s, e) => s + e.amountCents, 0);
      for (const point of account.points) {
        balance += account.events.filter((event) => event.date === point.date).reduce((sum, event) => sum + event.amountCents, 0);
        expect(point.balanceCents).toBe(balance);
      }
      for (const event of account.events.filter((e) => !e.manual && !e.streamId!.startsWith('transfer-'))) {
        const stream = list.streams.find((s) => s.id === event.streamId)!;
        expect(stream.accountId).toBe(account.id);
        expect(Math.abs(event.amountCents)).toBe(stream.averageCents);
      }
    }
    expect(answer.accounts.map((account) => account.name)).toContain('Everyday Checking');
    // The monthly move to savings leaves a checking account and reaches a savings account the same
    // day (the demo's halves differ in amount); the card payment leaves checking.
    const events = answer.accounts.flatMap((account) => account.events.map((event) => ({ ...event, account: account.name })));
    const out = events.find((event) => event.label === 'Online Transfer to Savings' && event.amountCents < 0)!;
    expect(out).toBeDefined();
    expect(events.some((event) => event.label === 'Online Transfer from Checking' && event.amountCents > 0 && event.date === out.date)).toBe(true);
    expect(events.some((event) => event.label === 'CREDIT CARD AUTOPAY' && event.amountCents < 0)).toBe(true);
  });

  it('moves the lowest balance with a planned payment and back when it is removed', async () => {
    const checking = (await forecast()).accounts.find((account) => account.name === 'Everyday Checking')!;
    const path = `/api/plaid/forecast/${checking.id}/entries/${encodeURIComponent('plan one')}`;
    const payment = { label: ' Car repair ', date: addDays(today, 2), amountCents: -(checking.lowest!.balanceCents + 50_000) };
    expect((await api(service, owner, 'PUT', path, payment)).status).toBe(200);
    const planned = (await forecast()).accounts.find((account) => account.id === checking.id)!;
    expect(planned.events).toContainEqual({ id: 'plan one', streamId: null, label: 'Car repair', date: addDays(today, 2), amountCents: payment.amountCents, manual: true });
    expect(planned.lowest!.balanceCents).toBeLessThan(0);

    expect((await api(service, owner, 'DELETE', path)).status).toBe(200);
    expect((await forecast()).accounts.find((account) => account.id === checking.id)!.lowest).toEqual(checking.lowest);
    expect((await api(service, owner, 'DELETE', path)).status).toBe(404);
  });

  it.each([
    ['today', { label: 'x', date: today, amountCents: -100 }, 400],
    ['31 days ahead', { label: 'x', date: addDays(today, 31), amountCents: -100 }, 400],
    ['a blank name', { label: '   ', date: addDays(today, 1), amountCents: -100 }, 400],
    ['a name with a direction override', { label: 'Rent\u202E', date: addDays(today, 1), amountCents: -100 }, 400],
    ['a name with a control character', { label: 'Rent\u0007', date: addDays(today, 1), amountCents: -100 }, 400],
    ['a name over 200 characters', { label: 'x'.repeat(201), date: addDays(today, 1), amountCents: -100 }, 400],
    ['a zero amount', { label: 'x', date: addDays(today, 1), amountCents: 0 }, 400],
    ['a fractional amount', { label: 'x', date: addDays(today, 1), amountCents: 0.4 }, 400],
  ])('refuses an entry on %s', async (_name, body, status) => {
    const checking = (await forecast()).accounts[0]!;
    expect((await api(service, owner, 'PUT', `/api/plaid/forecast/${checking.id}/entries/e1`, body)).status).toBe(status);
  });

  it('writes entries only on cash accounts of the household', async () => {
    const checking = (await forecast()).accounts[0]!;
    const body = { label: 'x', date: addDays(today, 1), amountCents: -100 };
    expect((await api(service, outsider, 'PUT', `/api/plaid/forecast/${checking.id}/entries/e1`, body)).status).toBe(404);
    expect((await api(service, viewer, 'PUT', `/api/plaid/forecast/${checking.id}/entries/e1`, body)).status).toBe(403);
  });
});

describe('the dashboard figures', () => {
  it('draws the net-worth history from the first transaction on, ending on today\'s balances', async () => {
    const history = async (range: string) =>
      (await api<{ points: Array<{ date: string; netCents: number; assetCents: number; debtCents: number }>; trackingSince: string | null }>(
        service, owner, 'GET', `/api/plaid/balances/history?range=${range}`,
      )).body;
    const month = await history('1m');
    expect(month.points).toHaveLength(31);
    expect(month.points[0]!.date).toBe(addDays(today, -30));
    const first = service.app.db
      .prepare('SELECT MIN(t.date) FROM transactions t JOIN households h ON h.id = t.household_id WHERE h.name = ?')
      .pluck()
      .get(DEMO_HOUSEHOLD_NAME) as string;
    expect(month.trackingSince).toBe(first);
    expect((await history('1y')).points).toHaveLength(366);
    expect((await history('all')).points).toHaveLength(daysBetween(first, today) + 1);
    const last = month.points.at(-1)!;
    expect(last.date).toBe(today);
    expect(last.netCents).toBe(last.assetCents + last.debtCents);
    expect(last.debtCents).toBeLessThan(0);
    expect((await api(service, owner, 'GET', '/api/plaid/balances/history?range=2y')).status).toBe(400);
  });

  it('answers cash flow for twelve months, commitments from the streams and the pace of the month', async () => {
    const cash = (await api<{ months: Array<{ month: string; inCents: number; outCents: number; netCents: number; partial: boolean }> }>(service, owner, 'GET', '/api/plaid/insights/cash-flow')).body;
    expect(cash.months).toHaveLength(12);
    expect(cash.months.at(-1)).toMatchObject({ month: today.slice(0, 7), partial: true });
    expect(cash.months.filter((month) => month.partial)).toHaveLength(1);
    for (const month of cash.months) expect(month.netCents).toBe(month.inCents - month.outCents);
    // The whole months come from the ledger's month totals: they agree with the transactions themselves.
    const householdId = service.app.db.prepare('SELECT id FROM households WHERE name = ?').pluck().get(DEMO_HOUSEHOLD_NAME) as string;
    const summed = service.app.db
      .prepare(
        `SELECT substr(t.date, 1, 7) AS month, SUM(MAX(t.amount_cents, 0)) AS inCents, SUM(MAX(-t.amount_cents, 0)) AS outCents
           FROM transactions t WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ? AND ${NOT_TRANSFER_SQL}
          GROUP BY month`,
      )
      .all(householdId, `${cash.months[0]!.month}-01`, today) as Array<{ month: string; inCents: number; outCents: number }>;
    expect(summed.length).toBeGreaterThan(6);
    for (const row of summed) expect(cash.months.find((month) => month.month === row.month)).toMatchObject(row);

    const commitments = (await api<{ bills: Array<{ date: string; cents: number }>; dueCents: number; availableCents: number; cushionCents: number; windowEnd: string; lowest: unknown }>(service, owner, 'GET', '/api/plaid/insights/commitments')).body;
    expect(commitments.windowEnd).toBe(addDays(today, 14));
    expect(commitments.bills.length).toBeGreaterThan(0);
    expect(commitments.dueCents).toBe(commitments.bills.reduce((sum, bill) => sum + bill.cents, 0));
    expect(commitments.cushionCents).toBe(commitments.availableCents - commitments.dueCents);
    expect(commitments.lowest).not.toBeNull();

    const pace = (await api<{ month: string; dayOfMonth: number; daysInMonth: number; spentCents: number; projectedCents: number; typicalMonthCents: number | null }>(service, owner, 'GET', '/api/plaid/insights/pace')).body;
    expect(pace).toMatchObject({ month: today.slice(0, 7), dayOfMonth: 20, daysInMonth: 30 });
    expect(pace.projectedCents).toBe(Math.floor((pace.spentCents / 20) * 30 + 0.5));
    expect(pace.typicalMonthCents).toBeGreaterThan(0);
    // The ledger's month totals give what every day of the transactions gives.
    const byDay = service.app.db
      .prepare(
        `SELECT t.date, SUM(-t.amount_cents) AS cents FROM transactions t
          WHERE t.household_id = ? AND t.hidden = 0 AND t.date >= ? AND t.date <= ? AND t.amount_cents < 0 AND ${NOT_TRANSFER_SQL}
          GROUP BY t.date`,
      )
      .all(householdId, addMonths(`${today.slice(0, 8)}01`, -3), today) as Array<{ date: string; cents: number }>;
    expect(pace).toEqual(paceOf(new Map(byDay.map((row) => [row.date, row.cents])), today));
  });
});

describe('as days pass without a sync', () => {
  it('works out next dates, quiet streams and the bills against today', async () => {
    const before = await recurring();
    clock.advance(21 * DAY);
    try {
      const later = addDays(today, 21);
      const token = await sessionOf(service, 'demo@fenmor.local');
      const list = await recurring(token);
      const grace: Record<string, number> = { WEEKLY: 3, BIWEEKLY: 5, SEMI_MONTHLY: 5, MONTHLY: 7, ANNUALLY: 30 };
      for (const stream of list.streams) {
        // Worked out here from the last charge: the charge after it, or missing once past its grace.
        const detail = (await api<StreamDetailAnswer>(service, token, 'GET', `/api/plaid/recurring/${stream.id}`)).body;
        const last = detail.charges.at(-1)!.date;
        if (stream.predictedNextDate !== null) {
          expect(stream.predictedNextDate > last && stream.predictedNextDate >= addDays(later, -grace[stream.frequency]!), stream.label).toBe(true);
          expect(stream.missingSince).toBeNull();
        } else {
          expect(addDays(stream.missingSince!, grace[stream.frequency]!) < later, stream.label).toBe(true);
        }
      }
      // Three weeks without a charge: more streams went quiet than on the seed day.
      const quiet = (answer: RecurringAnswer) => answer.streams.filter((stream) => stream.missingSince !== null).length;
      expect(quiet(list)).toBeGreaterThan(quiet(before));

      // The bills are the running outgoing streams' dates from today through two weeks on.
      const commitments = (await api<{ bills: Array<{ streamId: string; date: string }>; windowEnd: string }>(service, token, 'GET', '/api/plaid/insights/commitments')).body;
      expect(commitments.windowEnd).toBe(addDays(later, 14));
      for (const bill of commitments.bills) expect(bill.date >= later && bill.date <= commitments.windowEnd).toBe(true);
      const due = list.streams.filter(
        (s) => s.direction === 'OUTFLOW' && s.lifecycle === 'ACTIVE' && s.predictedNextDate !== null && s.predictedNextDate >= later && s.predictedNextDate <= addDays(later, 14),
      );
      expect(due.length).toBeGreaterThan(0);
      for (const stream of due) expect(commitments.bills.some((bill) => bill.streamId === stream.id && bill.date === stream.predictedNextDate), stream.label).toBe(true);
    } finally {
      clock.advance(-21 * DAY);
    }
  });
});
