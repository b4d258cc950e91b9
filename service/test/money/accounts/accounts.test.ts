import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { addDays, localDay } from '../../../src/platform/days.js';
import { SAMPLE_INSTITUTIONS } from '../../../src/demo/sample-institutions.js';
import { linkNewItem } from '../../../src/money/accounts/linked-institutions.js';
import { createSession } from '../../../src/auth/sessions.js';
import { RESYNC_DAYS } from '../../../src/money/accounts/sync.js';
import { findUserByEmail } from '../../../src/auth/users.js';
import { DAY, sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api, itemNamed, listItems, transactionCounts, type ItemAnswer } from '../../support/money-helpers.js';

const clock = testClock(Date.parse('2025-03-10T15:00:00Z'));
let service: RunningService;
let owner: string;
let viewer: string;
/** The owner of a second household, with one linked institution of its own. */
let outsider: string;

beforeAll(async () => {
  service = await startService({ now: clock.now });
  [owner, viewer, outsider] = (await Promise.all(
    ['demo@fenmor.local', 'viewer@fenmor.local', 'nohousehold@fenmor.local'].map((email) => sessionOf(service, email)),
  )) as [string, string, string];
  const db = service.app.db;
  const householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Elsewhere', at);
  const userId = findUserByEmail(db, 'nohousehold@fenmor.local')!.id;
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(
    householdId,
    userId,
    'OWNER',
    at,
  );
  const summit = SAMPLE_INSTITUTIONS.find((institution) => institution.key === 'summit')!;
  linkNewItem(db, { householdId, userId, institutionId: summit.institutionId, institutionName: summit.name }, summit.accounts, clock.now());
});
afterAll(async () => {
  await service.close();
});

/** The fields the contract fixes, in order: institution, status, flags and accounts. */
function shape(items: ItemAnswer[]) {
  return items.map((item) => ({
    institutionName: item.institutionName,
    status: item.status,
    consentExpiresAt: item.consentExpiresAt,
    newAccountsAvailable: item.newAccountsAvailable,
    accountCount: item.accountCount,
    accounts: item.accounts.map(({ id: _id, ...account }) => account),
  }));
}

const acct = (
  name: string,
  type: string,
  subtype: string,
  mask: string,
  currentCents: number | null,
  availableCents: number | null = null,
  interestRateBps: number | null = null,
) => ({ name, mask, type, subtype, currentCents, availableCents, interestRateBps });

describe('GET /api/plaid/items', () => {
  it('lists the demo institutions in order, the same for every member', async () => {
    const expected = [
      {
        institutionName: 'First Platypus Bank',
        status: 'ACTIVE',
        consentExpiresAt: null,
        newAccountsAvailable: false,
        accountCount: 3,
        accounts: [
          acct('Everyday Checking', 'depository', 'checking', '0000', 482315, 474315),
          acct('Rainy Day Savings', 'depository', 'savings', '1111', 1250000),
          acct('Platypus Rewards Card', 'credit', 'credit card', '3333', 68420, 931580, 2199),
        ],
      },
      {
        institutionName: 'Tartan Credit Union',
        status: 'LOGIN_REQUIRED',
        consentExpiresAt: null,
        newAccountsAvailable: false,
        accountCount: 1,
        accounts: [acct('Share Checking', 'depository', 'checking', '4821', 91044)],
      },
      {
        institutionName: 'Houndstooth Investments',
        status: 'PENDING_EXPIRATION',
        consentExpiresAt: new Date(clock.now() + 6 * DAY).toISOString(),
        newAccountsAvailable: false,
        accountCount: 3,
        accounts: [
          acct('Roth IRA', 'investment', 'roth ira', '7710', 3841200),
          acct('Taxable Brokerage', 'investment', 'brokerage', '7711', 1520075),
          acct('Company 401(k)', 'investment', '401k', '7712', null),
        ],
      },
      {
        institutionName: 'Gingham Savings',
        status: 'PENDING_EXPIRATION',
        consentExpiresAt: null,
        newAccountsAvailable: false,
        accountCount: 1,
        accounts: [acct('12-Month CD', 'depository', 'cd', '2040', 1000000)],
      },
      {
        institutionName: 'Paisley Card Services',
        status: 'REVOKED',
        consentExpiresAt: null,
        newAccountsAvailable: false,
        accountCount: 1,
        accounts: [acct('Paisley Cash Back', 'credit', 'credit card', '9090', 0)],
      },
      {
        institutionName: 'Herringbone Bank',
        status: 'ACTIVE',
        consentExpiresAt: null,
        newAccountsAvailable: true,
        accountCount: 2,
        accounts: [
          acct('Joint Checking', 'depository', 'checking', '5150', 275030),
          acct('Home Mortgage', 'loan', 'mortgage', '8800', 31240000, null, 612),
        ],
      },
    ];
    const member = await sessionOf(service, 'member@fenmor.local');
    for (const token of [owner, member, viewer]) expect(shape(await listItems(service, token))).toEqual(expected);

    // Each demo account comes with a year of history, up to its institution's last sync.
    const platypus = await itemNamed(service, owner, 'First Platypus Bank');
    const lastDay = localDay(Date.parse(platypus.lastSyncedAt!));
    const span = service.app.db
      .prepare('SELECT MIN(date) AS first, MAX(date) AS last FROM transactions WHERE account_id = ?')
      .get(platypus.accounts[0]!.id) as { first: string; last: string };
    expect(span.first >= addDays(lastDay, -364) && span.first <= addDays(lastDay, -360)).toBe(true);
    expect(span.last <= lastDay).toBe(true);
  });

  it('answers 401 without a session and 403 outside any household', async () => {
    const anonymous = await fetch(`${service.url}/api/plaid/items`);
    expect(anonymous.status).toBe(401);
    const alone = createSession(service.app.db, findUserByEmail(service.app.db, 'unverified@fenmor.local')!.id, {
      now: clock.now(),
    }).token;
    expect(await api(service, alone, 'GET', '/api/plaid/items')).toEqual({
      status: 403,
      body: { message: 'You are not a member of a household.' },
    });
  });
});

describe('sync and full resync', () => {
  it('adds new transactions to the accounts and records the sync time', async () => {
    clock.advance(3 * 60_000);
    const before = await itemNamed(service, owner, 'First Platypus Bank');
    const ids = before.accounts.map((account) => account.id);
    const counts = transactionCounts(service, ids);

    const res = await api(service, owner, 'POST', `/api/plaid/items/${before.id}/sync`);
    expect(res).toEqual({ status: 200, body: {} });

    const after = await itemNamed(service, owner, 'First Platypus Bank');
    expect(after.lastSyncedAt).toBe(new Date(clock.now()).toISOString());
    const [checking, savings, card] = transactionCounts(service, ids) as [number, number, number];
    expect(checking).toBeGreaterThan(counts[0]!);
    expect(card).toBeGreaterThan(counts[2]!);
    expect(savings).toBeGreaterThanOrEqual(counts[1]!);
    // Balances are what the institution reported.
    expect(after.accounts.map((a) => a.currentCents)).toEqual(before.accounts.map((a) => a.currentCents));
  });

  it.each([
    ['sync', 'Tartan Credit Union', 'Tartan Credit Union needs you to sign in again.'],
    ['sync', 'Paisley Card Services', 'Paisley Card Services no longer shares data with Fenmor.'],
    ['resync', 'Tartan Credit Union', 'Tartan Credit Union needs you to sign in again.'],
    ['resync', 'Paisley Card Services', 'Paisley Card Services no longer shares data with Fenmor.'],
  ])('refuses to %s %s with 409', async (operation, name, message) => {
    const item = await itemNamed(service, owner, name);
    const counts = transactionCounts(service, item.accounts.map((a) => a.id));
    const res = await api(service, owner, 'POST', `/api/plaid/items/${item.id}/${operation}`);
    expect(res).toEqual({ status: 409, body: { message } });
    expect((await itemNamed(service, owner, name)).lastSyncedAt).toBe(item.lastSyncedAt);
    expect(transactionCounts(service, item.accounts.map((a) => a.id))).toEqual(counts);
  });

  it('regenerates recent history and keeps what the household set on surviving transactions', async () => {
    const db = service.app.db;
    const item = await itemNamed(service, owner, 'Houndstooth Investments');
    const accountId = item.accounts[0]!.id;
    const windowStart = addDays(localDay(clock.now()), -(RESYNC_DAYS - 1));
    const kept = db
      .prepare("SELECT id FROM transactions WHERE account_id = ? AND date >= ? ORDER BY date LIMIT 1")
      .pluck()
      .get(accountId, windowStart) as string;
    expect(kept).toBeDefined();
    db.prepare("UPDATE transactions SET user_category = 'Retirement', hidden = 1, note = 'Checked', amount_cents = 1 WHERE id = ?").run(kept);
    const stray = randomUUID();
    db.prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, plaid_transaction_id, date, amount_cents, name, created_at)
       SELECT ?, household_id, id, 'PLAID', 'gone-from-the-bank', ?, -500, 'Vanished', '2025-01-01T00:00:00Z' FROM accounts WHERE id = ?`,
    ).run(stray, windowStart, accountId);
    const older = () =>
      db.prepare('SELECT COUNT(*) FROM transactions WHERE account_id = ? AND date < ?').pluck().get(accountId, windowStart);
    const olderBefore = older();

    expect(await api(service, owner, 'POST', `/api/plaid/items/${item.id}/resync`)).toEqual({ status: 200, body: {} });

    const row = db.prepare('SELECT user_category, hidden, note, amount_cents FROM transactions WHERE id = ?').get(kept) as
      | Record<string, unknown>
      | undefined;
    expect(row).toMatchObject({ user_category: 'Retirement', hidden: 1, note: 'Checked' });
    expect(row!.amount_cents).not.toBe(1); // the bank's amount is restored
    expect(db.prepare('SELECT COUNT(*) FROM transactions WHERE id = ?').pluck().get(stray)).toBe(0);
    expect(older()).toBe(olderBefore);
    expect((await itemNamed(service, owner, 'Houndstooth Investments')).lastSyncedAt).toBe(new Date(clock.now()).toISOString());
  });
});

describe('full resync after syncs', () => {
  it("keeps what the household set on a purchase an earlier sync brought, and touches only the item's accounts", async () => {
    const db = service.app.db;
    const item = await itemNamed(service, owner, 'First Platypus Bank');
    const [checkingId, savingsId] = item.accounts.map((account) => account.id) as [string, string];
    clock.advance(DAY);
    expect((await api(service, owner, 'POST', `/api/plaid/items/${item.id}/sync`)).status).toBe(200);
    // A second sync on the same day finds only a few more purchases, nothing of the day's own activity.
    clock.advance(60_000);
    expect((await api(service, owner, 'POST', `/api/plaid/items/${item.id}/sync`)).status).toBe(200);
    const syncedAt = new Date(clock.now()).toISOString();
    const fromSync = db
      .prepare(
        `SELECT id FROM transactions WHERE account_id = ? AND created_at = ? AND date = ? AND plaid_transaction_id IS NOT NULL
          ORDER BY id`,
      )
      .pluck()
      .all(checkingId, syncedAt, localDay(clock.now())) as string[];
    expect(fromSync.length).toBeGreaterThan(0);
    const [noted, hidden, split] = [fromSync[0]!, fromSync.at(-1)!, fromSync[0]!];
    expect(
      (await api(service, owner, 'PATCH', `/api/plaid/transactions/${noted}`, { note: 'Team lunch', userCategory: 'Work Meals' })).status,
    ).toBe(200);
    expect((await api(service, owner, 'PATCH', `/api/plaid/transactions/${hidden}`, { hidden: true })).status).toBe(200);
    // Splits and pairs have no endpoint here yet: set in the database.
    const amount = db.prepare('SELECT amount_cents FROM transactions WHERE id = ?').pluck().get(split) as number;
    const addPart = db.prepare('INSERT INTO transaction_splits (transaction_id, position, household_id, category, amount_cents) SELECT ?, ?, household_id, ?, ? FROM transactions WHERE id = ?');
    addPart.run(split, 0, 'FOOD_AND_DRINK', amount - 100, split);
    addPart.run(split, 1, null, 100, split);
    db.prepare("UPDATE transactions SET pair_id = 'paired-by-hand' WHERE id = ?").run(split);

    // A row of the window moved to another household's account keeps what it has there.
    const elsewhereAccount = db
      .prepare("SELECT a.id, a.household_id FROM accounts a JOIN plaid_items i ON i.id = a.item_id WHERE i.institution_name = 'Summit Card Co.' LIMIT 1")
      .get() as { id: string; household_id: string };
    const moved = db
      .prepare("SELECT id FROM transactions WHERE account_id = ? AND origin = 'PLAID' AND date >= ? ORDER BY date DESC, id LIMIT 1")
      .pluck()
      .get(savingsId, addDays(localDay(clock.now()), -20)) as string;
    db.prepare("UPDATE transactions SET account_id = ?, household_id = ?, name = 'Moved away' WHERE id = ?").run(
      elsewhereAccount.id,
      elsewhereAccount.household_id,
      moved,
    );

    clock.advance(60_000);
    expect(await api(service, owner, 'POST', `/api/plaid/items/${item.id}/resync`)).toEqual({ status: 200, body: {} });

    const row = (id: string) =>
      db.prepare('SELECT user_category, note, hidden, pair_id, split_count, account_id, name FROM transactions WHERE id = ?').get(id) as
        | Record<string, unknown>
        | undefined;
    expect(row(noted)).toMatchObject({ user_category: 'Work Meals', note: 'Team lunch', pair_id: 'paired-by-hand', split_count: 2 });
    expect(row(hidden)).toMatchObject({ hidden: 1 });
    for (const id of fromSync) expect(row(id)).toBeDefined();
    expect(row(moved)).toMatchObject({ account_id: elsewhereAccount.id, name: 'Moved away' });
  });
});

interface GroupAnswer {
  kind: string;
  label: string;
  totalCents: number;
  accounts: Array<{
    id: string;
    name: string;
    kind: string;
    type: string;
    balanceMode: string;
    currentCents: number | null;
    details: Record<string, unknown> | null;
    securedDebts: Array<{ id: string; name: string; institutionName: string; currentCents: number | null; interestRateBps: number | null }>;
    equityCents: number | null;
  }>;
}

async function manualGroups(token = owner): Promise<GroupAnswer[]> {
  const { status, body } = await api<GroupAnswer[]>(service, token, 'GET', '/api/plaid/manual/accounts');
  expect(status).toBe(200);
  return body;
}

const manualAccount = (groups: GroupAnswer[], name: string) =>
  groups.flatMap((group) => group.accounts).find((account) => account.name === name)!;

describe('manual accounts', () => {
  it('groups them by kind with signed totals, secured debts and equity', async () => {
    const groups = await manualGroups();
    const mortgage = (await itemNamed(service, owner, 'Herringbone Bank')).accounts.find((a) => a.name === 'Home Mortgage')!;
    const carLoanId = manualAccount(groups, 'Car Loan').id;
    const wallet = 18000;
    const strip = groups.map((group) => ({
      ...group,
      accounts: group.accounts.map(({ id: _id, ...account }) => account),
    }));
    expect(strip).toEqual([
      {
        kind: 'CASH',
        label: 'Cash',
        totalCents: wallet,
        accounts: [
          { name: 'Wallet Cash', kind: 'CASH', type: 'depository', balanceMode: 'LEDGER', currentCents: wallet, details: null, securedDebts: [], equityCents: wallet },
        ],
      },
      {
        kind: 'PROPERTY',
        label: 'Property',
        totalCents: 42500000,
        accounts: [
          {
            name: 'Maple Street House',
            kind: 'PROPERTY',
            type: 'other',
            balanceMode: 'VALUATION',
            currentCents: 42500000,
            details: { address: '41 Maple Street', city: 'Springfield', state: 'IL', postalCode: '62704' },
            securedDebts: [
              { id: mortgage.id, name: 'Home Mortgage', institutionName: 'Herringbone Bank', currentCents: 31240000, interestRateBps: 612 },
            ],
            equityCents: 42500000 - 31240000,
          },
        ],
      },
      {
        kind: 'VEHICLE',
        label: 'Vehicles',
        totalCents: 1850000,
        accounts: [
          {
            name: 'Family Car',
            kind: 'VEHICLE',
            type: 'other',
            balanceMode: 'VALUATION',
            currentCents: 1850000,
            details: { year: 2019, make: 'Honda', model: 'CR-V', bodyType: 'SUV' },
            securedDebts: [{ id: carLoanId, name: 'Car Loan', institutionName: 'Manual', currentCents: 920000, interestRateBps: 549 }],
            equityCents: 1850000 - 920000,
          },
        ],
      },
      {
        kind: 'CRYPTO',
        label: 'Crypto',
        totalCents: 640000,
        accounts: [
          { name: 'Bitcoin Wallet', kind: 'CRYPTO', type: 'investment', balanceMode: 'VALUATION', currentCents: 640000, details: null, securedDebts: [], equityCents: 640000 },
        ],
      },
      {
        kind: 'LOAN',
        label: 'Loans',
        totalCents: -920000,
        accounts: [
          { name: 'Car Loan', kind: 'LOAN', type: 'loan', balanceMode: 'VALUATION', currentCents: 920000, details: null, securedDebts: [], equityCents: null },
        ],
      },
      {
        kind: 'OTHER',
        label: 'Other',
        totalCents: 350000,
        accounts: [
          { name: 'Watch Collection', kind: 'OTHER', type: 'other', balanceMode: 'VALUATION', currentCents: 350000, details: null, securedDebts: [], equityCents: 350000 },
        ],
      },
    ]);
  });
});

describe('access', () => {
  it('refuses every write of a view-only member and changes nothing', async () => {
    const herringbone = await itemNamed(service, owner, 'Herringbone Bank');
    const wallet = manualAccount(await manualGroups(), 'Wallet Cash');
    const writes: Array<[string, string, unknown?]> = [
      ['POST', `/api/plaid/items/${herringbone.id}/sync`],
      ['POST', `/api/plaid/items/${herringbone.id}/resync`],
      ['DELETE', `/api/plaid/items/${herringbone.id}`],
      ['POST', '/api/plaid/link-token', { hosted: true }],
      ['POST', `/api/plaid/items/${herringbone.id}/link-token`, { accountSelection: true, hosted: true }],
      ['DELETE', `/api/plaid/manual/accounts/${wallet.id}`],
    ];
    const itemsBefore = await listItems(service, owner);
    for (const [method, path, body] of writes) {
      expect(await api(service, viewer, method, path, body), `${method} ${path}`).toEqual({
        status: 403,
        body: { message: "View-only members can't make changes." },
      });
    }
    expect(await listItems(service, owner)).toEqual(itemsBefore);
    expect(manualAccount(await manualGroups(), 'Wallet Cash')).toEqual(wallet);
    expect(service.app.db.prepare('SELECT COUNT(*) FROM link_sessions').pluck().get()).toBe(0);
  });

  it("keeps each household to its own data: another household's ids are not found", async () => {
    const own = await listItems(service, outsider);
    expect(own.map((item) => item.institutionName)).toEqual(['Summit Card Co.']);
    expect(await manualGroups(outsider)).toEqual([]);

    const herringbone = await itemNamed(service, owner, 'Herringbone Bank');
    const wallet = manualAccount(await manualGroups(), 'Wallet Cash');
    const { body: session } = await api<{ linkToken: string }>(service, owner, 'POST', '/api/plaid/link-token', { hosted: true });
    const attempts: Array<[string, string, unknown?]> = [
      ['POST', `/api/plaid/items/${herringbone.id}/sync`],
      ['POST', `/api/plaid/items/${herringbone.id}/resync`],
      ['DELETE', `/api/plaid/items/${herringbone.id}`],
      ['POST', `/api/plaid/items/${herringbone.id}/link-token`, { accountSelection: false, hosted: true }],
      ['DELETE', `/api/plaid/manual/accounts/${wallet.id}`],
      ['GET', `/api/plaid/link-sessions/${session.linkToken}`],
      ['GET', '/api/plaid/link-sessions/link-local-unknown'],
    ];
    for (const [method, path, body] of attempts) {
      const res = await api<{ message: string }>(service, outsider, method, path, body);
      expect(res.status, `${method} ${path}`).toBe(404);
    }
    // The owner cannot reach the outsider's institution either.
    expect((await api(service, owner, 'DELETE', `/api/plaid/items/${own[0]!.id}`)).status).toBe(404);
    expect(await itemNamed(service, owner, 'Herringbone Bank')).toEqual(herringbone);
  });
});

describe('removal', () => {
  it('disconnects an institution with its accounts, transactions and secured-debt links', async () => {
    const herringbone = await itemNamed(service, owner, 'Herringbone Bank');
    const ids = herringbone.accounts.map((account) => account.id);
    expect(transactionCounts(service, ids).every((count) => count > 0)).toBe(true);

    expect(await api(service, owner, 'DELETE', `/api/plaid/items/${herringbone.id}`)).toEqual({ status: 200, body: {} });

    expect((await listItems(service, owner)).map((item) => item.institutionName)).not.toContain('Herringbone Bank');
    expect(transactionCounts(service, ids)).toEqual([0, 0]);
    expect(service.app.db.prepare(`SELECT COUNT(*) FROM accounts WHERE item_id = ?`).pluck().get(herringbone.id)).toBe(0);
    const house = manualAccount(await manualGroups(), 'Maple Street House');
    expect(house).toMatchObject({ securedDebts: [], equityCents: 42500000 });
    expect((await api(service, owner, 'DELETE', `/api/plaid/items/${herringbone.id}`)).status).toBe(404);
  });

  it('deletes a manual account and the links it secured', async () => {
    const carLoan = manualAccount(await manualGroups(), 'Car Loan');
    expect(await api(service, owner, 'DELETE', `/api/plaid/manual/accounts/${carLoan.id}`)).toEqual({ status: 200, body: {} });
    const groups = await manualGroups();
    expect(groups.map((group) => group.kind)).toEqual(['CASH', 'PROPERTY', 'VEHICLE', 'CRYPTO', 'OTHER']);
    expect(manualAccount(groups, 'Family Car')).toMatchObject({ securedDebts: [], equityCents: 1850000 });
    // A linked account is not a manual account.
    const checking = (await itemNamed(service, owner, 'First Platypus Bank')).accounts[0]!;
    expect((await api(service, owner, 'DELETE', `/api/plaid/manual/accounts/${checking.id}`)).status).toBe(404);
  });
});
