import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DAY, testClock } from './auth-helpers.js';
import { startService, type RunningService } from './helpers.js';
import { inLedger, ledger, ledgerPeople, rawLedger, summaryOf, type TransactionAnswer } from './ledger-helpers.js';
import { api, itemNamed, listItems } from './money-helpers.js';

const clock = testClock(Date.parse('2025-03-10T15:00:00Z'));
let service: RunningService;
let owner: string;
let viewer: string;
let outsider: string;
let householdId: string;

interface Rule {
  id: string;
  merchantKey: string;
  label: string;
  category: string;
  matchCount: number;
}
interface CategorySummary {
  name: string;
  custom: boolean;
  transactionCount: number;
  ruleCount: number;
}
interface Merchant {
  merchantKey: string;
  label: string;
  transactionCount: number;
}

beforeAll(async () => {
  service = await startService({ now: clock.now });
  ({ owner, viewer, outsider, householdId } = await ledgerPeople(service, clock.now()));
});
afterAll(async () => {
  await service.close();
});

async function get<T>(path: string, token = owner): Promise<T> {
  const res = await api<T>(service, token, 'GET', path);
  expect(res.status, path).toBe(200);
  return res.body;
}
const rules = () => get<Rule[]>('/api/plaid/rules');
const categories = () => get<string[]>('/api/plaid/categories');
const details = () => get<CategorySummary[]>('/api/plaid/categories/detail');
const merchants = () => get<Merchant[]>('/api/plaid/merchants');
const detailOf = async (name: string) => (await details()).find((entry) => entry.name === name);

/** The stored transactions of a merchant: id, hand-set category and effective category (as the ledger answers it). */
async function merchantRows(merchantKey: string): Promise<Array<{ id: string; userCategory: string | null; category: string | null }>> {
  const rows: TransactionAnswer[] = [];
  const label = service.app.db
    .prepare('SELECT merchant_name FROM transactions WHERE merchant_key = ? AND household_id = ? LIMIT 1')
    .pluck()
    .get(merchantKey, householdId) as string;
  for (let page = 1; ; page++) {
    const answer = await ledger(service, owner, { search: label, page: String(page) });
    rows.push(...answer.rows.filter((row) => row.merchantKey === merchantKey));
    if (page * answer.pageSize >= answer.total) break;
  }
  return rows.map(({ id, userCategory, category }) => ({ id, userCategory, category }));
}

describe('the demo categories and rule', () => {
  it('lists Plaid codes in use and the household categories, sorted, with their counts', async () => {
    const names = await categories();
    expect(names).toEqual([...names].sort());
    expect(names).toEqual(expect.arrayContaining(['FOOD_AND_DRINK', 'TRANSFER_OUT', 'LOAN_PAYMENTS', 'Subscriptions', 'Pets', 'Home Projects']));
    expect((await details()).map((entry) => entry.name)).toEqual(names);

    const netflix = (await merchantRows('netflix')).length;
    expect(netflix).toBeGreaterThanOrEqual(24);
    expect(await detailOf('Subscriptions')).toEqual({ name: 'Subscriptions', custom: true, transactionCount: netflix, ruleCount: 1 });
    expect(await detailOf('Pets')).toEqual({ name: 'Pets', custom: true, transactionCount: 3, ruleCount: 0 });
    expect(await detailOf('Home Projects')).toEqual({ name: 'Home Projects', custom: true, transactionCount: 0, ruleCount: 0 });
    expect(await detailOf('FOOD_AND_DRINK')).toMatchObject({ custom: false, ruleCount: 0 });
    expect(await rules()).toEqual([{ id: expect.any(String), merchantKey: 'netflix', label: 'Netflix', category: 'Subscriptions', matchCount: netflix }]);
  });

  it('lists the merchants without a rule, most transactions first', async () => {
    const list = await merchants();
    expect(list.map((merchant) => merchant.merchantKey)).not.toContain('netflix');
    expect(list.map((merchant) => merchant.transactionCount)).toEqual([...list.map((merchant) => merchant.transactionCount)].sort((a, b) => b - a));
    expect(list).toEqual(
      expect.arrayContaining([
        { merchantKey: 'trader-joe-s', label: "Trader Joe's", transactionCount: (await merchantRows('trader-joe-s')).length },
        expect.objectContaining({ merchantKey: 'city-power-light', label: 'City Power & Light' }),
        expect.objectContaining({ merchantKey: 'acme-corp-payroll', label: 'Acme Corp Payroll' }),
        expect.objectContaining({ merchantKey: 'venmo', label: 'Venmo' }),
      ]),
    );
  });
});

describe('rules', () => {
  let starbucks: Rule;
  let handSet: string;

  it('applies a new rule at once to the merchant, but not over a category set by hand', async () => {
    handSet = (await merchantRows('starbucks'))[0]!.id;
    expect((await api(service, owner, 'PATCH', `/api/plaid/transactions/${handSet}`, { userCategory: 'Treats' })).status).toBe(200);

    const created = await api<Rule>(service, owner, 'POST', '/api/plaid/rules', { merchantKey: 'starbucks', label: 'Starbucks', category: 'Coffee' });
    expect(created.status).toBe(200);
    starbucks = created.body;
    const rows = await merchantRows('starbucks');
    expect(starbucks).toEqual({ id: expect.any(String), merchantKey: 'starbucks', label: 'Starbucks', category: 'Coffee', matchCount: rows.length - 1 });
    for (const row of rows) expect(row.category).toBe(row.id === handSet ? 'Treats' : 'Coffee');
    expect(await categories()).toContain('Coffee');
    expect(await detailOf('Coffee')).toEqual({ name: 'Coffee', custom: true, transactionCount: rows.length - 1, ruleCount: 1 });
    expect((await merchants()).map((merchant) => merchant.merchantKey)).not.toContain('starbucks');
  });

  it('refuses a second rule for the same merchant with 409', async () => {
    const again = await api(service, owner, 'POST', '/api/plaid/rules', { merchantKey: 'starbucks', label: 'Starbucks', category: 'Treats' });
    expect(again).toEqual({ status: 409, body: { message: 'Starbucks already has a rule.' } });
    expect((await rules()).filter((rule) => rule.merchantKey === 'starbucks')).toEqual([starbucks]);
  });

  it('applies the rules to what a sync, a resync and a new link bring', async () => {
    await api(service, owner, 'POST', '/api/plaid/rules', { merchantKey: 'blue-bottle-coffee', label: 'Blue Bottle Coffee', category: 'Coffee' });
    const ruled = new Set(['starbucks', 'blue-bottle-coffee']);
    const before = new Set(rawLedger(service, householdId).map((t) => t.id));

    clock.advance(6 * DAY);
    for (const name of ['First Platypus Bank', 'Herringbone Bank']) {
      const item = await itemNamed(service, owner, name);
      expect((await api(service, owner, 'POST', `/api/plaid/items/${item.id}/sync`)).status).toBe(200);
    }
    const platypus = await itemNamed(service, owner, 'First Platypus Bank');
    expect((await api(service, owner, 'POST', `/api/plaid/items/${platypus.id}/resync`)).status).toBe(200);

    // A new link through the hosted page.
    const link = await api<{ hostedLinkUrl: string }>(service, owner, 'POST', '/api/plaid/link-token', { hosted: true });
    const form = new URLSearchParams([['institution', 'ridgeline'], ['account', 'ridgeline:0'], ['action', 'connect']]);
    const linked = await fetch(link.body.hostedLinkUrl, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: form.toString(),
      redirect: 'manual',
    });
    expect(linked.status).toBe(303);
    const ridgeline = (await listItems(service, owner)).at(-1)!;
    expect(ridgeline.institutionName).toBe('Ridgeline Bank');

    const merchantOf = new Map(
      (service.app.db.prepare('SELECT id, merchant_key FROM transactions WHERE household_id = ?').all(householdId) as Array<{ id: string; merchant_key: string | null }>).map(
        (row) => [row.id, row.merchant_key],
      ),
    );
    const fresh = rawLedger(service, householdId).filter((t) => !before.has(t.id) && ruled.has(merchantOf.get(t.id) ?? ''));
    const ridgelineAccount = ridgeline.accounts[0]!.id;
    expect(fresh.filter((t) => t.accountId === ridgelineAccount).length).toBeGreaterThan(0);
    expect(fresh.filter((t) => t.accountId !== ridgelineAccount).length).toBeGreaterThan(0);
    for (const t of fresh) {
      const answer = await api<TransactionAnswer>(service, owner, 'GET', `/api/plaid/transactions/${t.id}`);
      expect(answer.body, t.name).toMatchObject({ category: 'Coffee', userCategory: null });
    }
    // The hand-set category survived the resync.
    expect((await api<TransactionAnswer>(service, owner, 'GET', `/api/plaid/transactions/${handSet}`)).body).toMatchObject({
      category: 'Treats',
      userCategory: 'Treats',
    });
    // The summary still adds up after all that.
    const all = rawLedger(service, householdId).filter((t) => inLedger(t, {}));
    expect((await ledger(service, owner)).summary).toEqual(summaryOf(all));
  });

  it('moves a rule: its transactions follow, the hand-set one stays', async () => {
    const moved = await api<Rule>(service, owner, 'PATCH', `/api/plaid/rules/${starbucks.id}`, { category: 'FOOD_AND_DRINK' });
    const rows = await merchantRows('starbucks');
    expect(moved).toEqual({ status: 200, body: { ...starbucks, category: 'FOOD_AND_DRINK', matchCount: rows.length - 1 } });
    for (const row of rows) expect(row.category).toBe(row.id === handSet ? 'Treats' : 'FOOD_AND_DRINK');
    expect(await detailOf('Coffee')).toMatchObject({ ruleCount: 1 }); // Blue Bottle's rule
  });

  it("deletes a rule: its transactions go back to the bank's category", async () => {
    expect(await api(service, owner, 'DELETE', `/api/plaid/rules/${starbucks.id}`)).toEqual({ status: 200, body: {} });
    const rows = await merchantRows('starbucks');
    for (const row of rows) expect(row.category).toBe(row.id === handSet ? 'Treats' : 'FOOD_AND_DRINK');
    expect(service.app.db.prepare("SELECT COUNT(*) FROM transactions WHERE merchant_key = 'starbucks' AND rule_category IS NOT NULL").pluck().get()).toBe(0);
    expect((await rules()).map((rule) => rule.merchantKey)).not.toContain('starbucks');
    expect((await merchants()).find((merchant) => merchant.merchantKey === 'starbucks')).toEqual({
      merchantKey: 'starbucks',
      label: 'Starbucks',
      transactionCount: rows.length,
    });
    expect((await api(service, owner, 'DELETE', `/api/plaid/rules/${starbucks.id}`)).status).toBe(404);
    expect((await api(service, owner, 'PATCH', `/api/plaid/rules/${starbucks.id}`, { category: 'Coffee' })).status).toBe(404);
  });
});

describe('categories', () => {
  it.each<[string, unknown, number, string | null]>([
    ['a new name, trimmed', { name: '  Home Office ' }, 200, null],
    ['an existing household category', { name: 'Pets' }, 409, null],
    ['a Plaid code in use', { name: 'FOOD_AND_DRINK' }, 409, null],
    ['a name shaped like a Plaid code', { name: 'BOATS_2' }, 400, null],
    ['a blank name', { name: '   ' }, 400, 'Enter a category name.'],
    ['a name over 40 characters', { name: 'x'.repeat(41) }, 400, null],
    ['no name', {}, 400, null],
  ])('creating %s answers %i', async (_name, body, status, message) => {
    const res = await api<{ name?: string; message?: string }>(service, owner, 'POST', '/api/plaid/categories', body);
    expect(res.status).toBe(status);
    if (status === 200) expect(res.body).toEqual({ name: 'Home Office' });
    else if (message) expect(res.body.message).toBe(message);
    else expect(typeof res.body.message).toBe('string');
  });

  it('keeps a new category, unused, in the lists', async () => {
    expect(await categories()).toContain('Home Office');
    expect(await detailOf('Home Office')).toEqual({ name: 'Home Office', custom: true, transactionCount: 0, ruleCount: 0 });
  });

  it('deletes a household category: hand-set transactions revert, its rules go, split parts lose it', async () => {
    const db = service.app.db;
    const pets = (await ledger(service, owner, { category: 'Pets' })).rows.map((row) => row.id);
    expect(pets).toHaveLength(3);
    const netflix = await merchantRows('netflix');
    // A split part in a household category (splits are edited through the database here).
    const part = db.prepare('SELECT transaction_id, position FROM transaction_splits WHERE household_id = ? LIMIT 1').get(householdId) as {
      transaction_id: string;
      position: number;
    };
    db.prepare("UPDATE transaction_splits SET category = 'Subscriptions' WHERE transaction_id = ? AND position = ?").run(part.transaction_id, part.position);

    for (const name of ['Pets', 'Subscriptions']) {
      expect(await api(service, owner, 'DELETE', '/api/plaid/categories', { name })).toEqual({ status: 200, body: {} });
    }
    for (const id of pets) {
      expect((await api<TransactionAnswer>(service, owner, 'GET', `/api/plaid/transactions/${id}`)).body).toMatchObject({
        category: 'GENERAL_MERCHANDISE',
        userCategory: null,
      });
    }
    for (const row of await merchantRows('netflix')) expect(row.category).toBe('ENTERTAINMENT');
    expect(netflix.length).toBeGreaterThan(0);
    expect((await rules()).map((rule) => rule.merchantKey)).not.toContain('netflix');
    expect((await merchants()).map((merchant) => merchant.merchantKey)).toContain('netflix');
    expect(db.prepare('SELECT category FROM transaction_splits WHERE transaction_id = ? AND position = ?').pluck().get(part.transaction_id, part.position)).toBeNull();
    const names = await categories();
    expect(names).not.toContain('Pets');
    expect(names).not.toContain('Subscriptions');
  });

  it.each<[string, string, number]>([
    ['a Plaid code', 'FOOD_AND_DRINK', 400],
    ['a category that does not exist', 'Boats', 404],
  ])('refuses to delete %s', async (_name, name, status) => {
    const res = await api<{ message: string }>(service, owner, 'DELETE', '/api/plaid/categories', { name });
    expect(res.status).toBe(status);
    expect(await categories()).toContain(status === 400 ? name : 'FOOD_AND_DRINK');
  });
});

describe('a household category name, wherever it is given', () => {
  const bad: Array<[string, string, string]> = [
    ['capitals only', 'HSA', "Names in capitals only are kept for Plaid's categories."],
    ['shaped like a Plaid code, padded', '  BOATS_2 ', "Names in capitals only are kept for Plaid's categories."],
    ['blank', '  ', 'Enter a category name.'],
    ['over 40 characters', 'x'.repeat(41), 'Category names can be at most 40 characters long.'],
    ['with a NUL', 'Pe\u0000ts', 'Category names cannot contain control or formatting characters.'],
    ['with a tab inside', 'Home\tOffice', 'Category names cannot contain control or formatting characters.'],
    ['with a zero-width space', 'Pe\u200bts', 'Category names cannot contain control or formatting characters.'],
    ['with a lone surrogate', 'Pets \ud83d', 'Category names must be valid text.'],
  ];

  it.each(bad)('refuses a name %s with one message at every entry point, and stores nothing', async (_case, name, message) => {
    const before = await categories();
    const merchant = (await merchants())[0]!;
    const rule = (await rules())[0]!;
    const transactionId = (await ledger(service, owner, { search: 'shell' })).rows[0]!.id;
    const answers = await Promise.all([
      api(service, owner, 'POST', '/api/plaid/categories', { name }),
      api(service, owner, 'PATCH', `/api/plaid/transactions/${transactionId}`, { userCategory: name }),
      api(service, owner, 'POST', '/api/plaid/rules', { merchantKey: merchant.merchantKey, label: merchant.label, category: name }),
      api(service, owner, 'PATCH', `/api/plaid/rules/${rule.id}`, { category: name }),
    ]);
    for (const answer of answers) expect(answer).toEqual({ status: 400, body: { message } });
    expect(await categories()).toEqual(before);
    expect((await rules()).find((entry) => entry.id === rule.id)!.category).toBe(rule.category);
  });

  it('still takes a Plaid code the household has, for a transaction and a rule', async () => {
    const transactionId = (await ledger(service, owner, { search: 'shell' })).rows[1]!.id;
    const ok = await api<TransactionAnswer>(service, owner, 'PATCH', `/api/plaid/transactions/${transactionId}`, { userCategory: 'FOOD_AND_DRINK' });
    expect(ok).toMatchObject({ status: 200, body: { userCategory: 'FOOD_AND_DRINK' } });
    const rule = (await rules())[0]!;
    expect(await api(service, owner, 'PATCH', `/api/plaid/rules/${rule.id}`, { category: 'FOOD_AND_DRINK' })).toMatchObject({ status: 200 });
    expect(await api(service, owner, 'PATCH', `/api/plaid/rules/${rule.id}`, { category: rule.category })).toMatchObject({ status: 200 });
  });

  it('deletes a name in capitals that no bank sent (set by hand before such names were refused)', async () => {
    const id = (await ledger(service, owner, { search: 'shell' })).rows[2]!.id;
    service.app.db.prepare("UPDATE transactions SET user_category = 'HSA' WHERE id = ?").run(id);
    expect(await categories()).toContain('HSA');
    expect(await api(service, owner, 'DELETE', '/api/plaid/categories', { name: 'HSA' })).toEqual({ status: 200, body: {} });
    expect(await categories()).not.toContain('HSA');
    expect((await api<TransactionAnswer>(service, owner, 'GET', `/api/plaid/transactions/${id}`)).body.userCategory).toBeNull();
  });

  it('answers 400 to deleting a name with a lone surrogate, which cannot be stored', async () => {
    expect(await api(service, owner, 'DELETE', '/api/plaid/categories', { name: 'Pets \ud83d' })).toEqual({
      status: 400,
      body: { message: 'Category names must be valid text.' },
    });
  });
});

describe('access', () => {
  it('refuses every write of a view-only member', async () => {
    const [rule] = await rules();
    const writes: Array<[string, string, unknown]> = [
      ['POST', '/api/plaid/categories', { name: 'Viewer Picks' }],
      ['DELETE', '/api/plaid/categories', { name: 'Home Projects' }],
      ['POST', '/api/plaid/rules', { merchantKey: 'chipotle', label: 'Chipotle', category: 'Lunch' }],
      ['PATCH', `/api/plaid/rules/${rule!.id}`, { category: 'Lunch' }],
      ['DELETE', `/api/plaid/rules/${rule!.id}`, undefined],
    ];
    const before = { rules: await rules(), categories: await categories() };
    for (const [method, path, body] of writes) {
      expect(await api(service, viewer, method, path, body), `${method} ${path}`).toEqual({
        status: 403,
        body: { message: "View-only members can't make changes." },
      });
    }
    expect({ rules: await rules(), categories: await categories() }).toEqual(before);
    expect(await get<Rule[]>('/api/plaid/rules', viewer)).toEqual(before.rules);
  });

  it("keeps each household to its own categories and rules: another household's rule is not found", async () => {
    const [rule] = await rules();
    expect((await api(service, outsider, 'PATCH', `/api/plaid/rules/${rule!.id}`, { category: 'Mine' })).status).toBe(404);
    expect((await api(service, outsider, 'DELETE', `/api/plaid/rules/${rule!.id}`)).status).toBe(404);
    expect((await api(service, outsider, 'DELETE', '/api/plaid/categories', { name: 'Home Projects' })).status).toBe(404);
    expect(await get<Rule[]>('/api/plaid/rules', outsider)).toEqual([]);
    expect(await get<string[]>('/api/plaid/categories', outsider)).not.toContain('Home Projects');
    // The same merchant can have a rule in each household.
    const theirs = await api<Rule>(service, outsider, 'POST', '/api/plaid/rules', { merchantKey: rule!.merchantKey, label: rule!.label, category: 'Mine' });
    expect(theirs.status).toBe(200);
    expect(await rules()).toContainEqual(rule);
  });
});
