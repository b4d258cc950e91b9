import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import {
  inLedger,
  ledger,
  ledgerPeople,
  pageOf,
  rawLedger,
  summaryOf,
  type LedgerQuery,
  type TransactionAnswer,
} from '../../support/ledger-helpers.js';
import { api, itemNamed } from '../../support/money-helpers.js';

const clock = testClock(Date.parse('2025-03-10T15:00:00Z'));
let service: RunningService;
let owner: string;
let viewer: string;
let outsider: string;
let householdId: string;

/** The demo household's visible transactions whose merchant (or name) is `name`, newest first. */
function transactionsOf(name: string): string[] {
  return service.app.db
    .prepare(
      `SELECT id FROM transactions WHERE household_id = ? AND hidden = 0 AND (merchant_name = ? OR name = ?)
        ORDER BY date DESC, id DESC`,
    )
    .pluck()
    .all(householdId, name, name) as string[];
}

const patch = (token: string, id: string, body: unknown) =>
  api<TransactionAnswer & { message?: string }>(service, token, 'PATCH', `/api/plaid/transactions/${id}`, body);

beforeAll(async () => {
  service = await startService({ now: clock.now });
  ({ owner, viewer, outsider, householdId } = await ledgerPeople(service, clock.now()));
});
afterAll(async () => {
  await service.close();
});

describe('GET /api/plaid/transactions', () => {
  let checkingId: string;
  let cardId: string;

  beforeAll(async () => {
    const platypus = await itemNamed(service, owner, 'First Platypus Bank');
    checkingId = platypus.accounts.find((account) => account.name === 'Everyday Checking')!.id;
    cardId = platypus.accounts.find((account) => account.name === 'Platypus Rewards Card')!.id;

    // What the household sets through the API: a note, a category of its own, hidden rows.
    expect((await patch(owner, transactionsOf('Target')[5]!, { note: 'Dentist copay, claim 7781' })).status).toBe(200);
    expect((await patch(owner, transactionsOf('Target')[6]!, { note: 'Colonie ÉTÉ, ΣΟΦΙΑ, Ölfarbe' })).status).toBe(200);
    // A Kelvin sign, the one character beyond ASCII that folds to an ASCII letter ("k").
    expect((await patch(owner, transactionsOf('Target')[7]!, { note: 'Parking at \u212Azoo Garage' })).status).toBe(200);
    expect((await patch(owner, transactionsOf('Amazon')[0]!, { userCategory: 'Gifts' })).status).toBe(200);
    for (const id of [transactionsOf('Blue Bottle Coffee')[0]!, transactionsOf('Acme Corp Payroll')[0]!, transactionsOf('Venmo')[1]!]) {
      expect((await patch(owner, id, { hidden: true })).status).toBe(200);
    }
    // What the API cannot set yet: transfer pairs (a Venmo payment and a split Costco purchase
    // paired by hand), and a split part without a category.
    const db = service.app.db;
    const costco = db
      .prepare('SELECT transaction_id FROM transaction_splits WHERE household_id = ? GROUP BY transaction_id ORDER BY transaction_id')
      .pluck()
      .all(householdId) as string[];
    expect(costco).toHaveLength(3);
    db.prepare("UPDATE transactions SET pair_id = 'pair-by-hand' WHERE id IN (?, ?)").run(transactionsOf('Venmo')[0], costco[0]);
    db.prepare('UPDATE transaction_splits SET category = NULL WHERE transaction_id = ? AND position = 1').run(costco[1]);
  });

  const cases: Array<[string, () => LedgerQuery]> = [
    ['everything', () => ({})],
    ['the second page', () => ({ page: '2' })],
    ['a range within two months', () => ({ from: '2025-01-15', to: '2025-02-20' })],
    ['a range of whole months and parts', () => ({ from: '2024-10-20', to: '2025-02-01' })],
    ['a range of whole months', () => ({ from: '2024-11-01', to: '2025-01-31' })],
    ['a start only, oldest first', () => ({ from: '2025-02-10', sort: 'date_asc' })],
    ['an end only', () => ({ to: '2024-12-31' })],
    ['an account', () => ({ accountId: checkingId })],
    ['a Plaid category, split parts included', () => ({ category: 'FOOD_AND_DRINK' })],
    ['a Plaid category within a range', () => ({ category: 'GENERAL_MERCHANDISE', from: '2024-12-01', to: '2025-01-31' })],
    ['a household category set by rule', () => ({ category: 'Subscriptions' })],
    ['a household category set by hand', () => ({ category: 'Gifts' })],
    ['uncategorised only', () => ({ uncategorized: 'true' })],
    ['uncategorised in a category', () => ({ uncategorized: 'true', category: 'FOOD_AND_DRINK' })],
    ['search: merchant name', () => ({ search: 'Blue bottle' })],
    ['search: name', () => ({ search: 'wholefds' })],
    ['search: category code', () => ({ search: 'TRANSFER_IN' })],
    ['search: category label', () => ({ search: 'food and drink' })],
    ['search: household category', () => ({ search: 'subscript' })],
    ['search: account name', () => ({ search: 'joint' })],
    ['search: institution name', () => ({ search: 'Herringbone' })],
    ['search: note', () => ({ search: 'dentist' })],
    ['search: two letters', () => ({ search: 'ch' })],
    ['search: two capitals', () => ({ search: 'CH' })],
    ['search: two letters within a range', () => ({ search: 'ch', from: '2025-01-01' })],
    ['search: two letters, the third page', () => ({ search: 'ch', page: '3' })],
    ['search: two letters, oldest first', () => ({ search: 'ch', sort: 'date_asc' })],
    ['search: one letter, the second page', () => ({ search: 'q', page: '2' })],
    // A recent row: the oldest rows read first do not hold it.
    ['search: two accented letters, oldest first', () => ({ search: 'ét', sort: 'date_asc' })],
    ['search: one letter', () => ({ search: 'q' })],
    ['search: two letters of "Uncategorized"', () => ({ search: 'un' })],
    ['search: a LIKE wildcard, in category codes', () => ({ search: '_' })],
    ['search: nothing matches', () => ({ search: 'zzzq' })],
    // Letters beyond ASCII fold the same way whatever the length of the search.
    ['search: two accented letters, other case', () => ({ search: 'ét' })],
    ['search: three accented letters, other case', () => ({ search: 'été' })],
    ['search: one accented capital', () => ({ search: 'Ö' })],
    ['search: two Greek letters, other case', () => ({ search: 'σο' })],
    ['search: four Greek letters, other case', () => ({ search: 'σοφι' })],
    ['search: two letters, one folded from a Kelvin sign', () => ({ search: 'kz' })],
    ['search: three letters, one folded from a Kelvin sign', () => ({ search: 'KZO' })],
    ['everything at once', () => ({ search: 'coffee', accountId: cardId, category: 'FOOD_AND_DRINK', from: '2024-06-01', sort: 'date_asc' })],
  ];

  it.each(cases)('answers %s: the page, the total and the summary of the whole filtered set', async (_name, makeQuery) => {
    const query = makeQuery();
    const answer = await ledger(service, owner, query);
    const expected = rawLedger(service, householdId).filter((t) => inLedger(t, query));
    expect(answer.pageSize).toBe(50);
    expect(answer.page).toBe(Number(query.page ?? 1));
    expect(answer.total).toBe(expected.length);
    expect(answer.summary).toEqual(summaryOf(expected));
    expect(answer.rows.map((row) => row.id)).toEqual(pageOf(expected, query, 50));
  });

  it('gives the cases above something to find', async () => {
    const all = rawLedger(service, householdId);
    const count = (query: LedgerQuery) => all.filter((t) => inLedger(t, query)).length;
    expect(count({})).toBeGreaterThan(2500);
    expect(count({ search: 'dentist' })).toBe(1);
    for (const search of ['ét', 'été', 'Ö', 'σο', 'σοφι', 'kz', 'KZO']) expect(count({ search })).toBe(1);
    expect(count({ category: 'Gifts' })).toBe(1);
    // Split parts: the Costco purchases are in both of their parts' categories.
    expect(all.filter((t) => t.splits.length > 0 && inLedger(t, { category: 'FOOD_AND_DRINK' }))).toHaveLength(3);
    const { summary } = await ledger(service, owner, {});
    expect(summary.uncategorizedCount).toBeGreaterThan(10);
    expect(summary.transferCents).toBeGreaterThan(0);
    expect(summary.topCategories).toHaveLength(4);
  });

  it('leaves hidden transactions out of the list and the summary, and finds them again when restored', async () => {
    const id = transactionsOf('Spotify')[0]!;
    const before = await ledger(service, owner, { search: 'spotify' });
    expect(before.rows.map((row) => row.id)).toContain(id);

    const hidden = await patch(owner, id, { hidden: true });
    expect(hidden).toMatchObject({ status: 200, body: { id, hidden: true } });
    const after = await ledger(service, owner, { search: 'spotify' });
    expect(after.rows.map((row) => row.id)).not.toContain(id);
    expect(after.total).toBe(before.total - 1);
    expect(after.summary.outCents).toBe(before.summary.outCents - 1199);
    // Still there by its id, marked hidden.
    expect(await api(service, owner, 'GET', `/api/plaid/transactions/${id}`)).toMatchObject({ status: 200, body: { hidden: true } });

    expect((await patch(owner, id, { hidden: false })).body.hidden).toBe(false);
    expect(await ledger(service, owner, { search: 'spotify' })).toEqual(before);
  });

  it('carries the account, category, split and origin of each row', async () => {
    const { rows: wallet } = await ledger(service, owner, { search: 'farmers market', to: '2025-03-08', from: '2025-03-08' });
    expect(wallet).toEqual([
      expect.objectContaining({
        date: '2025-03-08',
        name: 'Farmers Market',
        merchantName: null,
        merchantKey: null,
        accountName: 'Wallet Cash',
        accountMask: null,
        accountType: 'depository',
        institutionName: 'Manual',
        category: 'FOOD_AND_DRINK',
        userCategory: 'FOOD_AND_DRINK',
        origin: 'MANUAL',
        splits: [],
        paired: false,
        pending: false,
      }),
    ]);
    const { rows: costco } = await ledger(service, owner, { search: 'costco', category: 'FOOD_AND_DRINK' });
    expect(costco.length).toBeGreaterThan(0);
    for (const row of costco) {
      expect(row).toMatchObject({ merchantName: 'Costco', merchantKey: 'costco', categoryDetailed: 'GENERAL_MERCHANDISE_SUPERSTORES', origin: 'PLAID' });
      expect(row.splits.map((part) => part.category)).toContain('FOOD_AND_DRINK');
      expect(row.splits.reduce((sum, part) => sum + part.amountCents, 0)).toBe(row.amountCents);
    }
  });

  it.each<[string, string, number]>([
    ['page 0', 'page=0', 400],
    ['an unknown sort', 'sort=newest', 400],
    ['a malformed date', 'from=2025-3-1', 400],
    ['a 30 February', 'from=2024-02-30', 400],
    ['a month 13', 'to=2024-13-45', 400],
    ['a NUL in a search', 'search=a%00', 400],
    ['a control character in a short search', 'search=%1F', 400],
    ['a non-boolean switch', 'uncategorized=maybe', 400],
    ['an unknown account', 'accountId=no-such-account', 404],
  ])('refuses %s', async (_name, query, status) => {
    expect((await api(service, owner, 'GET', `/api/plaid/transactions?${query}`)).status).toBe(status);
  });
});

describe('one transaction', () => {
  it('answers the detail fields, pairs and transfer review included', async () => {
    const id = transactionsOf('Whole Foods Market')[3]!;
    const { status, body } = await api<Record<string, unknown>>(service, owner, 'GET', `/api/plaid/transactions/${id}`);
    expect(status).toBe(200);
    expect(body).toMatchObject({
      id,
      merchantName: 'Whole Foods Market',
      merchantKey: 'whole-foods-market',
      category: 'FOOD_AND_DRINK',
      categoryDetailed: 'FOOD_AND_DRINK_GROCERIES',
      website: 'wholefoodsmarket.com',
      paymentChannel: 'in store',
      originalDescription: body.name,
      location: null,
      counterparties: [],
      note: null,
      hidden: false,
      pairId: null,
      pairedWith: null,
    });
    expect(Object.keys(body)).toEqual(expect.arrayContaining(['authorizedDate', 'authorizedDatetime']));
    expect(await api(service, owner, 'GET', '/api/plaid/transactions/pairs/review')).toEqual({ status: 200, body: [] });
  });

  it('sets and resets a category by hand, and keeps a note', async () => {
    const id = transactionsOf('Shell')[0]!;
    const set = await patch(owner, id, { userCategory: '  Road Trips ', note: '  Gas on the way to the lake  ' });
    expect(set.body).toMatchObject({ category: 'Road Trips', userCategory: 'Road Trips', categoryDetailed: 'TRANSPORTATION_GAS', note: 'Gas on the way to the lake' });
    // A name the household makes up becomes one of its categories.
    expect((await api<string[]>(service, owner, 'GET', '/api/plaid/categories')).body).toContain('Road Trips');

    // Notes keep their lines and tabs.
    expect((await patch(owner, id, { note: 'Gas\r\n\tand snacks' })).body).toMatchObject({ note: 'Gas\r\n\tand snacks' });

    const reset = await patch(owner, id, { userCategory: null, note: '' });
    expect(reset.body).toMatchObject({ category: 'TRANSPORTATION', userCategory: null, note: null });
  });

  it.each<[string, unknown]>([
    ['a blank category', { userCategory: '   ' }],
    ['a category over 40 characters', { userCategory: 'x'.repeat(41) }],
    ['hidden as text', { hidden: 'yes' }],
    ['a note with a direction override', { note: 'Paid \u202Eyas' }],
    ['a note with a zero-width space', { note: 'Paid\u200Bback' }],
    ['a note with a bell character', { note: 'Paid\u0007' }],
    ['a note over 2000 characters', { note: 'x'.repeat(2001) }],
  ])('refuses %s', async (_name, body) => {
    const res = await patch(owner, transactionsOf('Shell')[1]!, body);
    expect(res.status).toBe(400);
    expect(typeof res.body.message).toBe('string');
  });
});

describe('access', () => {
  it('lets a view-only member read but not change', async () => {
    const id = transactionsOf('Chipotle')[0]!;
    expect((await ledger(service, viewer, { search: 'chipotle' })).rows.map((row) => row.id)).toContain(id);
    for (const body of [{ hidden: true }, { userCategory: 'Lunch' }, { note: 'mine' }]) {
      expect(await patch(viewer, id, body)).toEqual({ status: 403, body: { message: "View-only members can't make changes." } });
    }
    expect((await api<TransactionAnswer>(service, owner, 'GET', `/api/plaid/transactions/${id}`)).body).toMatchObject({
      userCategory: null,
      hidden: false,
      note: null,
    });
  });

  it("keeps each household to its own ledger: another household's ids are not found", async () => {
    const own = await ledger(service, outsider, {});
    expect(own.total).toBeGreaterThan(0);
    expect(new Set(own.rows.map((row) => row.institutionName))).toEqual(new Set(['Summit Card Co.']));
    expect((await ledger(service, outsider, { search: 'farmers' })).total).toBe(0);

    const id = transactionsOf('Chipotle')[0]!;
    expect((await api(service, outsider, 'GET', `/api/plaid/transactions/${id}`)).status).toBe(404);
    expect((await patch(outsider, id, { hidden: true })).status).toBe(404);
    const checking = (await itemNamed(service, owner, 'First Platypus Bank')).accounts[0]!.id;
    expect((await api(service, outsider, 'GET', `/api/plaid/transactions?accountId=${checking}`)).status).toBe(404);
    expect((await api<TransactionAnswer>(service, owner, 'GET', `/api/plaid/transactions/${id}`)).body.hidden).toBe(false);
  });
});
