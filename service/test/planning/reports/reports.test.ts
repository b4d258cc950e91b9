import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../../src/auth/users.js';
import { refreshManualBalance } from '../../../src/money/manual/values.js';
import { monthReport } from '../../../src/planning/reports/document.js';
import { sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api } from '../../support/money-helpers.js';

// Local noon on 2027-04-10: April is the month in progress, March the last finished one.
const clock = testClock(new Date(2027, 3, 10, 12).getTime());
let service: RunningService;
let owner: string;
let viewer: string;
let householdId: string;
let accountId: string;
const ids = new Map<string, string>();

/** A visible transaction of the hand-built household; `merchant` also names it. */
function add(date: string, amountCents: number, category: string | null, merchant: string, key = `${merchant}@${date}`): string {
  const id = randomUUID();
  service.app.db
    .prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key, user_category, created_at)
       VALUES (?, ?, ?, 'MANUAL', ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(id, householdId, accountId, date, amountCents, merchant, merchant, merchant.toLowerCase().replace(/\W+/g, '-'), category, new Date(clock.now()).toISOString());
  ids.set(key, id);
  return id;
}

/** A recurring stream over transactions already added, detected as the service would store it. */
function stream(label: string, charges: string[], averageCents: number): string {
  const id = `stream-${label.toLowerCase()}`;
  const db = service.app.db;
  db.prepare(
    `INSERT INTO recurring_streams (id, household_id, account_id, merchant_key, label, direction, frequency, average_cents, last_cents,
       first_date, last_date, predicted_next_date, charge_count, plaid_status, detected_at)
     VALUES (?, ?, ?, ?, ?, 'OUTFLOW', 'MONTHLY', ?, ?, '2027-01-05', '2027-03-05', '2027-04-05', ?, 'MATURE', ?)`,
  ).run(id, householdId, accountId, label.toLowerCase(), label, averageCents, averageCents, charges.length, new Date(clock.now()).toISOString());
  for (const charge of charges) db.prepare('INSERT INTO recurring_stream_charges (stream_id, transaction_id) VALUES (?, ?)').run(id, charge);
  return id;
}

beforeAll(async () => {
  service = await startService({ now: clock.now });
  const db = service.app.db;
  householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Reporters', at);
  const userId = findUserByEmail(db, 'nohousehold@fenmor.local')!.id;
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(householdId, userId, 'OWNER', at);
  owner = await sessionOf(service, 'nohousehold@fenmor.local');
  viewer = await sessionOf(service, 'viewer@fenmor.local');
  const created = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/accounts', {
    name: 'Wallet',
    kind: 'CASH',
    balanceMode: 'LEDGER',
    openingBalanceCents: 0,
    openingDate: '2026-12-01',
  });
  accountId = created.body.id;

  // January and February: the same pay, groceries, dining and shopping.
  for (const month of ['2027-01', '2027-02']) {
    add(`${month}-01`, 300_000, 'Income', 'Acme Payroll');
    add(`${month}-03`, -6_000, 'Groceries', 'Green Market');
    add(`${month}-12`, -7_000, 'Groceries', 'Green Market');
    add(`${month}-24`, -7_000, 'Groceries', 'Green Market');
    add(`${month}-08`, -5_000, 'Dining', 'Bistro');
    add(`${month}-15`, -10_000, 'Shopping', 'Outlet');
  }
  // March: dining triples, no shopping, one grocery bill well above the usual, a new coffee place,
  // a transfer that is neither money in nor out.
  add('2027-03-01', 300_000, 'Income', 'Acme Payroll');
  add('2027-03-03', -6_000, 'Groceries', 'Green Market');
  add('2027-03-20', -15_000, 'Groceries', 'Green Market', 'big groceries');
  add('2027-03-08', -15_000, 'Dining', 'Bistro');
  add('2027-03-18', -540, 'Dining', 'Drip Coffee', 'drip');
  add('2027-03-22', -50_000, 'TRANSFER_OUT', 'To savings');
  // April so far.
  add('2027-04-01', 300_000, 'Income', 'Acme Payroll');
  add('2027-04-02', -4_000, 'Groceries', 'Green Market');

  // Streams: a price rise in March, a new one in March, one that skipped March.
  stream('Streamly', [add('2027-01-05', -1_499, 'Subscriptions', 'Streamly'), add('2027-02-05', -1_499, 'Subscriptions', 'Streamly'), add('2027-03-05', -1_599, 'Subscriptions', 'Streamly')], 1_532);
  stream('NewTV', [add('2027-03-09', -899, 'Subscriptions', 'NewTV')], 899);
  stream('Gym', [add('2027-01-10', -4_000, 'Fitness', 'Gym'), add('2027-02-10', -4_000, 'Fitness', 'Gym')], 4_000);
  db.prepare('INSERT INTO recurring_detections (household_id, detected_at) VALUES (?, ?)').run(householdId, at);

  // Budgets from January: dining is overspent in March, groceries kept.
  for (const [category, limitCents] of [['Dining', 10_000], ['Groceries', 40_000]] as const) {
    await api(service, owner, 'PUT', '/api/plaid/budgets', { category, month: '2027-01', limitCents });
  }
  // The wallet's balance is its register: 530,000 at the end of February, 740,962 at the end of March.
  refreshManualBalance(db, accountId);
});

afterAll(async () => {
  await service.close();
});

describe('report months', () => {
  it('lists every month from the first transaction to the one in progress, newest first', async () => {
    const answer = await api<{ months: Array<Record<string, unknown>> }>(service, owner, 'GET', '/api/reports/months');
    expect(answer.status).toBe(200);
    const march = 300_000 - (6_000 + 15_000 + 15_000 + 540 + 1_599 + 899);
    const janFeb = 300_000 - (20_000 + 5_000 + 10_000 + 1_499 + 4_000);
    expect(answer.body.months).toEqual([
      { month: '2027-04', inCents: 300_000, outCents: 4_000, netCents: 296_000, transactionCount: 2, partial: true, series: [janFeb, janFeb, march, 296_000] },
      // The transfer counts as a transaction but as neither money in nor out.
      { month: '2027-03', inCents: 300_000, outCents: 300_000 - march, netCents: march, transactionCount: 8, partial: false, series: [janFeb, janFeb, march] },
      { month: '2027-02', inCents: 300_000, outCents: 300_000 - janFeb, netCents: janFeb, transactionCount: 8, partial: false, series: [janFeb, janFeb] },
      { month: '2027-01', inCents: 300_000, outCents: 300_000 - janFeb, netCents: janFeb, transactionCount: 8, partial: false, series: [janFeb] },
    ]);
  });

  it('is empty for a household without transactions and refused without a household or session', async () => {
    const db = service.app.db;
    const emptyId = randomUUID();
    const at = new Date(clock.now()).toISOString();
    db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(emptyId, 'Empty', at);
    const userId = findUserByEmail(db, 'member@fenmor.local')!.id;
    db.prepare('DELETE FROM household_members WHERE user_id = ?').run(userId);
    const lone = await sessionOf(service, 'member@fenmor.local');
    expect((await api(service, lone, 'GET', '/api/reports/months')).status).toBe(403);
    db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(emptyId, userId, 'OWNER', at);
    expect((await api(service, lone, 'GET', '/api/reports/months')).body).toEqual({ months: [] });
    expect((await fetch(`${service.url}/api/reports/months`)).status).toBe(401);
  });
});

describe('month insights', () => {
  it('finds the shifts, anomalies, subscription changes and recap of a finished month', async () => {
    const answer = await api<Record<string, unknown>>(service, owner, 'GET', '/api/reports/monthly/2027-03/insights');
    expect(answer.status).toBe(200);
    expect(answer.body).toEqual({
      month: '2027-03',
      partial: false,
      categoryShifts: [
        { category: 'Dining', currentCents: 15_540, baselineCents: 5_000, deltaCents: 10_540 },
        { category: 'Shopping', currentCents: 0, baselineCents: 10_000, deltaCents: -10_000 },
        // The gym skipped March.
        { category: 'Fitness', currentCents: 0, baselineCents: 4_000, deltaCents: -4_000 },
      ],
      anomalies: [
        // Against the merchant's own median: 3 times the two bistro meals before, then a bit
        // over twice the grocer's 6,000, 7,000, 7,000, 6,000, 7,000 and 7,000.
        { kind: 'large-transaction', transactionId: ids.get('Bistro@2027-03-08'), merchant: 'Bistro', category: 'Dining', amountCents: -15_000, typicalCents: -5_000 },
        { kind: 'large-transaction', transactionId: ids.get('big groceries'), merchant: 'Green Market', category: 'Groceries', amountCents: -15_000, typicalCents: -7_000 },
        // New merchants, the biggest first.
        { kind: 'new-merchant', transactionId: ids.get('NewTV@2027-03-09'), merchant: 'NewTV', category: 'Subscriptions', amountCents: -899 },
        { kind: 'new-merchant', transactionId: ids.get('drip'), merchant: 'Drip Coffee', category: 'Dining', amountCents: -540 },
      ],
      subscriptionChanges: [
        { kind: 'missed', streamId: 'stream-gym', label: 'Gym', direction: 'OUTFLOW', expectedCents: 4_000 },
        { kind: 'new-stream', streamId: 'stream-newtv', label: 'NewTV', direction: 'OUTFLOW', amountCents: 899 },
        { kind: 'price-change', streamId: 'stream-streamly', label: 'Streamly', direction: 'OUTFLOW', oldCents: 1_499, newCents: 1_599 },
      ],
      recap: [
        { kind: 'over-budget', category: 'Dining', limitCents: 10_000, overCents: 5_540 },
        { kind: 'budgets-kept', kept: 1, total: 2 },
        { kind: 'savings-rate', rate: 0.8699, netCents: 260_962, inCents: 300_000 },
        { kind: 'net-worth', changeCents: 740_962 - 530_000 },
      ],
    });
  });

  it('in a month in progress lists only rising shifts and no missed charges', async () => {
    const answer = await api<{ partial: boolean; categoryShifts: unknown[]; subscriptionChanges: unknown[] }>(
      service,
      owner,
      'GET',
      '/api/reports/monthly/2027-04/insights',
    );
    expect(answer.body.partial).toBe(true);
    // Groceries (4,000 against 21,000) and dining (0 against 8,513) fell: too early to say.
    expect(answer.body.categoryShifts).toEqual([]);
    expect(answer.body.subscriptionChanges).toEqual([]);
  });

  it.each([
    ['a month not yet begun', '/api/reports/monthly/2027-05/insights', true, 404],
    ['a malformed month', '/api/reports/monthly/2027-13/insights', true, 400],
    ['no session', '/api/reports/monthly/2027-03/insights', false, 401],
  ])('refuses %s', async (_, path, signedIn, status) => {
    expect((await api(service, signedIn ? owner : '', 'GET', path)).status).toBe(status);
  });

  it("shows each household only its own month", async () => {
    const answer = await api<{ anomalies: Array<{ transactionId: string }> }>(service, viewer, 'GET', '/api/reports/monthly/2027-03/insights');
    expect(answer.status).toBe(200);
    const ours = new Set(ids.values());
    expect(answer.body.anomalies.filter((anomaly) => ours.has(anomaly.transactionId))).toEqual([]);
  });
});

describe("the report's figures", () => {
  it('lists in a finished month only the accounts that existed at its end', async () => {
    const created = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/accounts', {
      name: 'Car Loan',
      kind: 'LOAN',
      balanceMode: 'VALUATION',
      valueCents: 1_500_000,
      valueDate: '2027-04-10',
      liability: { kind: 'AUTO', interestRateBps: 500 },
    });
    expect(created.status).toBe(200);
    try {
      const names = (month: string) => monthReport(service.app.db, householdId, month, '2027-04-10').accounts.map((a) => [a.name, a.balanceCents]);
      expect(names('2027-03')).toEqual([['Wallet', 729_964]]);
      expect(names('2027-04')).toEqual([
        ['Car Loan', 1_500_000],
        ['Wallet', 1_025_964],
      ]);
    } finally {
      expect((await api(service, owner, 'DELETE', `/api/plaid/manual/accounts/${created.body.id}`)).status).toBe(200);
    }
  });

  it('counts the same transactions in its spending as in its money out: none dated after today', () => {
    const db = service.app.db;
    const later = add('2027-04-20', -2_500, 'Groceries', 'Green Market', 'later groceries');
    try {
      const report = monthReport(db, householdId, '2027-04', '2027-04-10');
      expect([report.partial, report.to, report.outCents]).toEqual([true, '2027-04-10', 4_000]);
      expect(report.categories).toEqual([{ category: 'Groceries', cents: 4_000 }]);
    } finally {
      db.prepare('DELETE FROM transactions WHERE id = ?').run(later);
    }
  });
});

describe('report PDF', () => {
  const pdf = (path: string, token?: string) =>
    fetch(service.url + path, token ? { headers: { authorization: `Bearer ${token}` } } : {});

  it.each([
    ['a finished month', '/api/reports/monthly/2027-03/pdf', 'fenmor-march-2027.pdf'],
    ['the month in progress', '/api/reports/monthly/2027-04/pdf', 'fenmor-april-2027.pdf'],
    ["the tour's sample", '/api/reports/demo/pdf', 'fenmor-april-2027.pdf'],
  ])('answers %s as a PDF', async (_, path, name) => {
    const response = await pdf(path, owner);
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toBe('application/pdf');
    expect(response.headers.get('content-disposition')).toBe(`inline; filename="${name}"`);
    const bytes = Buffer.from(await response.arrayBuffer());
    expect(bytes.subarray(0, 5).toString('latin1')).toBe('%PDF-');
    expect(bytes.subarray(-6).toString('latin1')).toContain('%%EOF');
    expect(bytes.toString('latin1')).toMatch(/\/Type \/Page\b/);
  });

  it.each([
    ['without a session', '/api/reports/monthly/2027-03/pdf', false, 401],
    ['the sample without a session', '/api/reports/demo/pdf', false, 401],
    ['for a month not yet begun', '/api/reports/monthly/2027-05/pdf', true, 404],
  ])('is refused %s', async (_, path, signedIn, status) => {
    expect((await pdf(path, signedIn ? owner : undefined)).status).toBe(status);
  });
});
