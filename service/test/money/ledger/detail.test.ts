import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { addDays, localDay } from '../../../src/platform/days.js';
import { pairTransfers } from '../../../src/money/ledger/transfers.js';
import { refitParts } from '../../../src/money/ledger/splits.js';
import { HOUSEHOLD_CATEGORIES_MAX } from '../../../src/money/categories/categories.js';
import { testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { ledger, ledgerPeople, type TransactionAnswer } from '../../support/ledger-helpers.js';
import { api } from '../../support/money-helpers.js';

const clock = testClock(Date.parse('2025-03-10T15:00:00Z'));
const today = localDay(clock.now());
let service: RunningService;
let owner: string;
let viewer: string;
let outsider: string;
let householdId: string;
let accounts: Map<string, string>;

beforeAll(async () => {
  service = await startService({ now: clock.now });
  ({ owner, viewer, outsider, householdId } = await ledgerPeople(service, clock.now()));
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
  account?: string;
  daysAgo?: number;
  cents: number;
  name?: string;
  merchant?: string | null;
  category?: string | null;
  pending?: boolean;
}

/** Stores a transaction of the demo household; answers its id. */
function add(t: Fixture): string {
  const id = randomUUID();
  service.app.db
    .prepare(
      `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, plaid_category, pending, created_at)
       VALUES (?, ?, ?, 'PLAID', ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(
      id,
      householdId,
      accounts.get(t.account ?? 'Everyday Checking')!,
      addDays(today, -(t.daysAgo ?? 2)),
      t.cents,
      t.name ?? `Entry ${t.cents}`,
      t.merchant ?? null,
      t.category ?? null,
      t.pending ? 1 : 0,
      new Date(clock.now()).toISOString(),
    );
  return id;
}

const detail = async (id: string) => (await api<TransactionAnswer>(service, owner, 'GET', `/api/plaid/transactions/${id}`)).body;
const putSplit = (id: string, parts: Array<{ category: string | null; amountCents: number }>, token = owner) =>
  api<TransactionAnswer & { message?: string }>(service, token, 'PUT', `/api/plaid/transactions/${id}/splits`, { parts });

describe('splits', () => {
  it.each([
    ['in proportion', [-6000, -4000], -12000, [-7200, -4800]],
    ['the cents left over to the part that lost most', [-100, -100, -100], -200, [-67, -67, -66]],
    ['a part that came to nothing gets a cent of the largest', [-1, -999], -2, [-1, -1]],
    ['money in', [300, 700], 1001, [300, 701]],
    ['not when the amount changed direction', [-300, -700], 1000, null],
    ['not with fewer cents than parts', [-1, -1, -1], -2, null],
  ])('fits a split to an amount the bank corrected: %s', (_name, parts, cents, fitted) => {
    expect(refitParts(parts, cents)).toEqual(fitted);
  });

  it('refuses parts that do not make up the transaction, in the order the editor checks them', async () => {
    const id = add({ cents: -5000 });
    const cases: Array<[string, Array<[string | null, number]>, number, string]> = [
      ['one part', [['Groceries', -5000]], 400, 'A split needs at least 2 parts.'],
      ['a part of zero', [['Groceries', -5000], [null, 0]], 400, 'Every part needs an amount.'],
      ['a part of the other sign', [['Groceries', -6000], [null, 1000]], 400, 'Every part must match the transaction direction.'],
      ['parts over the amount', [['Groceries', -3000], [null, -3000]], 400, 'Parts must add up to the transaction amount.'],
      ['parts under the amount', [['Groceries', -3000], [null, -1000]], 400, 'Parts must add up to the transaction amount.'],
      ['a category nobody can name', [['\u0007bell', -3000], [null, -2000]], 400, 'Category names cannot contain control or formatting characters.'],
    ];
    for (const [label, parts, status, message] of cases) {
      const res = await putSplit(id, parts.map(([category, amountCents]) => ({ category, amountCents })));
      expect([label, res.status, res.body.message]).toEqual([label, status, message]);
    }
    expect((await detail(id)).splits).toEqual([]);
  });

  it('splits, replaces and removes, and the ledger and its summary follow the parts', async () => {
    const id = add({ cents: -5000, category: 'GENERAL_MERCHANDISE', daysAgo: 1 });
    const query = { from: addDays(today, -1), to: addDays(today, -1) };
    const before = await ledger(service, owner, query);
    const saved = await putSplit(id, [
      { category: 'Kids', amountCents: -3000 },
      { category: null, amountCents: -1500 },
      { category: 'FOOD_AND_DRINK', amountCents: -500 },
    ]);
    expect(saved.status).toBe(200);
    expect(saved.body.splits).toEqual([
      { category: 'Kids', amountCents: -3000 },
      { category: null, amountCents: -1500 },
      { category: 'FOOD_AND_DRINK', amountCents: -500 },
    ]);
    const after = await ledger(service, owner, query);
    expect(after.rows.find((row) => row.id === id)!.splits).toHaveLength(3);
    expect(after.summary.uncategorizedCount).toBe(before.summary.uncategorizedCount + 1);
    expect(after.summary.uncategorizedOutCents).toBe(before.summary.uncategorizedOutCents + 1500);
    expect(after.summary.topCategories.find((entry) => entry.category === 'Kids')?.cents).toBe(3000);
    // The new name is one of the household's categories now.
    expect((await api<string[]>(service, owner, 'GET', '/api/plaid/categories')).body).toContain('Kids');

    // A second split replaces the first.
    const again = await putSplit(id, [
      { category: 'Kids', amountCents: -2500 },
      { category: 'Kids', amountCents: -2500 },
    ]);
    expect(again.body.splits).toHaveLength(2);

    const removed = await api<TransactionAnswer>(service, owner, 'DELETE', `/api/plaid/transactions/${id}/splits`);
    expect(removed.status).toBe(200);
    expect(removed.body.splits).toEqual([]);
    expect((await ledger(service, owner, query)).summary).toEqual(before.summary);
  });

  it('leaves pending and paired transactions whole', async () => {
    const pending = add({ cents: -4000, pending: true });
    const paired = add({ cents: -4000 });
    service.app.db.prepare("UPDATE transactions SET pair_id = 'by-hand' WHERE id = ?").run(paired);
    const parts = [
      { category: null, amountCents: -2000 },
      { category: null, amountCents: -2000 },
    ];
    expect((await putSplit(pending, parts)).status).toBe(409);
    expect((await putSplit(paired, parts)).status).toBe(409);
    service.app.db.prepare('UPDATE transactions SET pair_id = NULL WHERE id = ?').run(paired);
  });
});

const bulk = (ids: string[], userCategory: string, token = owner) =>
  api<{ updated: number; skipped: number; message?: string }>(service, token, 'PATCH', '/api/plaid/transactions/bulk', { ids, userCategory });
const categoriesOf = (ids: string[]) =>
  service.app.db.prepare('SELECT user_category FROM transactions WHERE id IN (SELECT value FROM json_each(?))').pluck().all(JSON.stringify(ids));

describe('the limit on a household\'s own categories', () => {
  it('refuses new names past it by every way of naming one, undoing the whole change, and admits one again after a delete', async () => {
    const db = service.app.db;
    const own = () => db.prepare('SELECT COUNT(*) FROM categories WHERE household_id = ?').pluck().get(householdId) as number;
    const fill = db.prepare("INSERT INTO categories (household_id, name, created_at) VALUES (?, ?, '2025-01-01T00:00:00.000Z')");
    const fillers: string[] = [];
    for (let n = own(); n < HOUSEHOLD_CATEGORIES_MAX - 1; n++) {
      fillers.push(`Filler ${n}`);
      fill.run(householdId, `Filler ${n}`);
    }
    try {
      const id = add({ cents: -9000 });
      const refusal = {
        status: 409,
        body: {
          message: `A household can have at most ${HOUSEHOLD_CATEGORIES_MAX} categories of its own. Delete some you no longer use to add Second New.`,
          code: 'CATEGORY_LIMIT',
        },
      };
      // One name still fits, the second of the same split does not: nothing of the split is kept.
      expect(await putSplit(id, [{ category: 'First New', amountCents: -4000 }, { category: 'Second New', amountCents: -5000 }])).toEqual(refusal);
      expect((await detail(id)).splits).toEqual([]);
      expect(own()).toBe(HOUSEHOLD_CATEGORIES_MAX - 1);

      expect((await api(service, owner, 'POST', '/api/plaid/categories', { name: 'Last One' })).status).toBe(200);
      const full = { status: 409, body: expect.objectContaining({ code: 'CATEGORY_LIMIT' }) };
      expect(await api(service, owner, 'POST', '/api/plaid/categories', { name: 'One Too Many' })).toEqual(full);
      expect(await api(service, owner, 'PATCH', `/api/plaid/transactions/${id}`, { userCategory: 'One Too Many' })).toEqual(full);
      expect(await api(service, owner, 'PATCH', '/api/plaid/transactions/bulk', { ids: [id], userCategory: 'One Too Many' })).toEqual(full);
      expect(await api(service, owner, 'POST', '/api/plaid/rules', { merchantKey: 'one-too-many', label: 'One', category: 'One Too Many' })).toEqual(full);
      // Names the household has are still used freely.
      expect((await putSplit(id, [{ category: 'Last One', amountCents: -4000 }, { category: 'Filler 10', amountCents: -5000 }])).status).toBe(200);
      expect(own()).toBe(HOUSEHOLD_CATEGORIES_MAX);

      expect((await api(service, owner, 'DELETE', '/api/plaid/categories', { name: 'Filler 20' })).status).toBe(200);
      expect((await api(service, owner, 'POST', '/api/plaid/categories', { name: 'One Too Many' })).status).toBe(200);
    } finally {
      db.prepare("DELETE FROM categories WHERE household_id = ? AND (name LIKE 'Filler %' OR name IN ('Last One', 'One Too Many'))").run(householdId);
    }
  });
});

describe('bulk category', () => {
  it('sets the category on every unsplit transaction and counts the split ones it skipped', async () => {
    const ids = [add({ cents: -1000 }), add({ cents: -2000 }), add({ cents: -3000 })];
    await putSplit(ids[2]!, [
      { category: null, amountCents: -1000 },
      { category: null, amountCents: -2000 },
    ]);
    const res = await bulk(ids, 'Household');
    expect(res.body).toEqual({ updated: 2, skipped: 1 });
    expect(categoriesOf(ids)).toEqual(expect.arrayContaining(['Household', 'Household', null]));
  });

  it('changes 1,000 transactions in one database transaction: a failure part-way changes none', async () => {
    const db = service.app.db;
    const ids = db.transaction(() => Array.from({ length: 1000 }, (_, i) => add({ cents: -(100 + i), daysAgo: 40 })))();
    // A failure at the 700th row the statement reaches.
    const failing = ids[699]!;
    db.exec(`CREATE TEMP TRIGGER fail_bulk BEFORE UPDATE OF user_category ON transactions
             WHEN NEW.id = '${failing}' BEGIN SELECT RAISE(ABORT, 'disk trouble'); END`);
    try {
      const res = await bulk(ids, 'Renovation');
      expect(res.status).toBe(500);
      expect(new Set(categoriesOf(ids))).toEqual(new Set([null]));
      expect((await api<string[]>(service, owner, 'GET', '/api/plaid/categories')).body).not.toContain('Renovation');
    } finally {
      db.exec('DROP TRIGGER temp.fail_bulk');
    }
    const res = await bulk(ids, 'Renovation');
    expect(res.body).toEqual({ updated: 1000, skipped: 0 });
    expect(new Set(categoriesOf(ids))).toEqual(new Set(['Renovation']));
  });

  it("refuses the whole change when one id is not the household's", async () => {
    const ids = [add({ cents: -1000 }), randomUUID()];
    expect((await bulk(ids, 'Pets')).status).toBe(404);
    expect((await bulk([ids[0]!], '   ')).status).toBe(400);
    expect(categoriesOf([ids[0]!])).toEqual([null]);
  });
});

describe('transfer pairs', () => {
  it('pairs from the review, unpairs for good, and leaves an outflow unpaired', async () => {
    const db = service.app.db;
    const out = add({ cents: -25_000, category: 'TRANSFER_OUT', daysAgo: 20 });
    const inA = add({ cents: 25_000, category: 'TRANSFER_IN', account: 'Rainy Day Savings', daysAgo: 19 });
    const inB = add({ cents: 25_000, category: 'TRANSFER_IN', account: 'Platypus Rewards Card', daysAgo: 19 });
    const review = async () =>
      (await api<Array<{ outflow: { id: string }; inflows: Array<{ id: string }> }>>(service, owner, 'GET', '/api/plaid/transactions/pairs/review')).body;
    const group = (await review()).find((g) => g.outflow.id === out);
    expect(group?.inflows.map((t) => t.id).sort()).toEqual([inA, inB].sort());

    // Refusals: the same account's own money, amounts that differ, a viewer.
    const refuse = [
      [{ outflowId: inA, inflowId: out }, 400],
      [{ outflowId: out, inflowId: add({ cents: 24_999, category: 'TRANSFER_IN', account: 'Rainy Day Savings' }) }, 400],
      [{ outflowId: out, inflowId: add({ cents: 25_000, category: 'TRANSFER_IN' }) }, 400],
    ] as const;
    for (const [body, status] of refuse) expect((await api(service, owner, 'POST', '/api/plaid/transactions/pairs', body)).status).toBe(status);

    const paired = await api<{ pairId: string }>(service, owner, 'POST', '/api/plaid/transactions/pairs', { outflowId: out, inflowId: inA });
    expect(paired.status).toBe(200);
    expect((await detail(out)).pairId).toBe(paired.body.pairId);
    expect(((await detail(inA)) as TransactionAnswer & { pairedWith: unknown }).pairedWith).toMatchObject({ accountName: 'Everyday Checking', amountCents: -25_000 });
    expect((await review()).some((g) => g.outflow.id === out)).toBe(false);
    expect((await api(service, owner, 'POST', '/api/plaid/transactions/pairs', { outflowId: out, inflowId: inB })).status).toBe(409);

    // Unpaired by hand, the two stay apart: the automatic pairing does not match them again.
    expect((await api(service, owner, 'DELETE', `/api/plaid/transactions/pairs/${paired.body.pairId}`)).status).toBe(204);
    db.prepare('DELETE FROM transactions WHERE id = ?').run(inB);
    pairTransfers(db, householdId);
    expect((await detail(out)).pairId).toBeNull();
    expect((await api(service, owner, 'DELETE', `/api/plaid/transactions/pairs/${paired.body.pairId}`)).status).toBe(404);

    // Left unpaired in the review, an outflow is not offered again.
    const out2 = add({ cents: -31_000, category: 'TRANSFER_OUT', daysAgo: 30 });
    add({ cents: 31_000, category: 'TRANSFER_IN', account: 'Rainy Day Savings', daysAgo: 30 });
    add({ cents: 31_000, category: 'TRANSFER_IN', account: 'Platypus Rewards Card', daysAgo: 30 });
    expect((await review()).some((g) => g.outflow.id === out2)).toBe(true);
    const left = await api<{ dismissed: number }>(service, owner, 'POST', '/api/plaid/transactions/pairs/review/dismiss', { outflowId: out2 });
    expect(left.body).toEqual({ dismissed: 2 });
    expect((await review()).some((g) => g.outflow.id === out2)).toBe(false);
  });
});

/** A small RFC 4180 reader: fields separated by commas, quoted fields with doubled quotes and line breaks. */
function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!;
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i++;
      } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"' && field === '') quoted = true;
    else if (c === ',') {
      row.push(field);
      field = '';
    } else if (c === '\r' && text[i + 1] === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      i++;
    } else field += c;
  }
  if (field !== '' || row.length > 0) throw new Error('The file does not end with a line break.');
  return rows;
}

const exportOf = async (query: string, token = owner) => {
  const res = await fetch(`${service.url}/api/reports/transactions/export?${query}`, { headers: { authorization: `Bearer ${token}` } });
  return { status: res.status, type: res.headers.get('content-type'), disposition: res.headers.get('content-disposition'), text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(await res.arrayBuffer()) };
};

describe('export', () => {
  const awkward = [
    'Smith, Jones & Co',
    'The "Best" Bakery',
    'Two\nlines',
    '=HYPERLINK("http://evil.example","click")',
    '+1 555 0100',
    '-2+3',
    '@SUM(A1:A9)',
    '  padded  ',
    'Café Ölfarbe ΣΟΦΙΑ',
  ];

  it('writes CSV that a CSV reader gives back unchanged, with formula-like texts defused', async () => {
    const day = addDays(today, -60);
    const ids = awkward.map((merchant, i) => add({ cents: -(i + 1) * 100, merchant, name: merchant, daysAgo: 60 }));
    await api(service, owner, 'PATCH', `/api/plaid/transactions/${ids[0]}`, { note: 'Paid "cash", mostly\r\nand =1+1' });
    const res = await exportOf(`from=${day}&to=${day}&format=csv`);
    expect(res.status).toBe(200);
    expect(res.type).toBe('text/csv; charset=utf-8');
    expect(res.disposition).toBe(`attachment; filename="fenmor-transactions-${day}-to-${day}.csv"`);
    expect(res.text.startsWith('\uFEFF')).toBe(true);
    const [header, ...rows] = parseCsv(res.text.slice(1));
    expect(header).toEqual(['Date', 'Name', 'Merchant', 'Amount', 'Category', 'Account', 'Institution', 'Pending', 'Transfer', 'Splits', 'Note', 'Id']);
    const column = (name: string) => header!.indexOf(name);
    const byId = new Map(rows.map((row) => [row[column('Id')], row]));
    expect(rows.every((row) => row.length === header!.length)).toBe(true);
    awkward.forEach((merchant, i) => {
      const row = byId.get(ids[i])!;
      const defused = /^[=+\-@]/.test(merchant) ? `'${merchant}` : merchant;
      expect(row[column('Merchant')]).toBe(defused);
      expect(row[column('Amount')]).toBe(`-${i + 1}.00`);
      expect(row[column('Date')]).toBe(day);
    });
    expect(byId.get(ids[0])![column('Note')]).toBe('Paid "cash", mostly\r\nand =1+1');
  });

  it('exports the filtered ledger in its order, as CSV or JSON, and nothing else', async () => {
    const query = `from=${addDays(today, -29)}&category=FOOD_AND_DRINK&sort=date_asc`;
    const list = await ledger(service, owner, { from: addDays(today, -29), category: 'FOOD_AND_DRINK', sort: 'date_asc' });
    const json = await exportOf(`${query}&format=json&page=3`);
    expect(json.disposition).toBe(`attachment; filename="fenmor-transactions-since-${addDays(today, -29)}.json"`);
    const rows = JSON.parse(json.text) as TransactionAnswer[];
    expect(rows).toHaveLength(list.total);
    expect(rows.slice(0, list.pageSize).map((row) => row.id)).toEqual(list.rows.map((row) => row.id));
    const csv = parseCsv((await exportOf(`${query}&format=csv`)).text.slice(1));
    expect(csv.slice(1).map((row) => row.at(-1))).toEqual(rows.map((row) => row.id));
    // All of a large set, across many reading batches.
    const all = JSON.parse((await exportOf('format=json')).text) as TransactionAnswer[];
    expect(all).toHaveLength((await ledger(service, owner)).total);
    expect(new Set(all.map((row) => row.id)).size).toBe(all.length);
  });

  it('names the file by the range it covers', async () => {
    const cases: Array<[string, string]> = [
      ['format=csv', 'fenmor-transactions.csv'],
      ['to=2025-01-31&format=json', 'fenmor-transactions-through-2025-01-31.json'],
    ];
    for (const [query, name] of cases) expect((await exportOf(query)).disposition).toBe(`attachment; filename="${name}"`);
  });
});

describe('access', () => {
  it('lets view-only members read and export but change nothing, and other households reach nothing', async () => {
    const id = add({ cents: -6000 });
    const parts = [
      { category: null, amountCents: -3000 },
      { category: null, amountCents: -3000 },
    ];
    const writes: Array<[string, string, unknown]> = [
      ['PUT', `/api/plaid/transactions/${id}/splits`, { parts }],
      ['DELETE', `/api/plaid/transactions/${id}/splits`, undefined],
      ['PATCH', '/api/plaid/transactions/bulk', { ids: [id], userCategory: 'Pets' }],
      ['POST', '/api/plaid/transactions/pairs', { outflowId: id, inflowId: id }],
      ['DELETE', '/api/plaid/transactions/pairs/some-pair', undefined],
      ['POST', '/api/plaid/transactions/pairs/review/dismiss', { outflowId: id }],
    ];
    for (const [method, path, body] of writes) {
      expect([method, path, (await api(service, viewer, method, path, body)).status]).toEqual([method, path, 403]);
      expect([method, path, (await api(service, outsider, method, path, body)).status]).toEqual([method, path, 404]);
    }
    expect((await exportOf('format=csv', viewer)).status).toBe(200);
    const foreign = parseCsv((await exportOf('format=csv', outsider)).text.slice(1));
    expect(foreign.some((row) => row.includes(id))).toBe(false);
    expect((await exportOf(`accountId=${accounts.get('Everyday Checking')}&format=csv`, outsider)).status).toBe(404);
    expect((await fetch(`${service.url}/api/reports/transactions/export?format=csv`)).status).toBe(401);
    expect((await detail(id)).splits).toEqual([]);
  });
});
