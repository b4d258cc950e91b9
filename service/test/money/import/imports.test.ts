import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { CsvMapping } from '../../../src/money/import/csv.js';
import { MAX_FILE_BYTES } from '../../../src/money/import/imports.js';
import { IMPORT_BODY_LIMIT } from '../../../src/money/import/schemas.js';
import { sessionOf } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api } from '../../support/money-helpers.js';

let service: RunningService;
let owner: string;
let accountId: string;

const mapping: CsvMapping = { delimiter: ',', header: true, dateOrder: 'MDY', date: 0, description: 1, amount: 2, debit: null, credit: null, category: null, note: null };
const file = (fileName: string, text: string | Buffer, extra: Record<string, unknown> = {}) => ({
  fileName,
  content: Buffer.from(text).toString('base64'),
  ...extra,
});
const csv = (...lines: string[]) => ['Date,Description,Amount', ...lines].join('\n');
const preview = (body: object) => api<Record<string, unknown>>(service, owner, 'POST', `/api/plaid/manual/accounts/${accountId}/import/preview`, body);
const commit = (body: object) => api<{ importId: string | null; addedCount: number; matchedCount: number; duplicateCount: number; message?: string }>(service, owner, 'POST', `/api/plaid/manual/accounts/${accountId}/import`, body);
const undo = () => api<{ removedCount: number }>(service, owner, 'DELETE', `/api/plaid/manual/accounts/${accountId}/import/last`);
const register = () =>
  service.app.db
    .prepare('SELECT date, name, amount_cents AS cents, origin, category FROM transactions WHERE account_id = ? ORDER BY date, name, rowid')
    .all(accountId) as Array<{ date: string; name: string; cents: number; origin: string; category: string | null }>;
const balance = () => service.app.db.prepare('SELECT current_cents FROM accounts WHERE id = ?').pluck().get(accountId) as number;

beforeAll(async () => {
  service = await startService();
  owner = await sessionOf(service, 'demo@fenmor.local');
});
afterAll(() => service.close());
beforeEach(async () => {
  const created = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/accounts', {
    name: 'Everyday cash', kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents: 10000, openingDate: '2027-03-31',
  });
  expect(created.status).toBe(200);
  accountId = created.body.id;
});

describe('importing a bank file', () => {
  it('adds nothing twice: the same file again adds 0, an overlapping one only its new days, and twin purchases stay two', async () => {
    const march = csv('04/01/2027,Coffee,-4.50', '04/01/2027,Coffee,-4.50', '04/02/2027,Pay,1500.00');
    const first = await commit(file('march.csv', march, { mapping }));
    expect(first.status).toBe(201);
    expect(first.body).toMatchObject({ addedCount: 3, matchedCount: 0, duplicateCount: 0 });

    expect((await commit(file('march.csv', march, { mapping }))).body).toMatchObject({ importId: null, addedCount: 0, duplicateCount: 3 });

    const overlap = csv('04/01/2027,Coffee,-4.50', '04/01/2027,COFFEE SHOP 12,-4.50', '04/02/2027,Pay,1500.00', '04/03/2027,Bus,-2.75', '04/03/2027,Coffee,-4.50');
    const shown = await preview(file('april.csv', overlap, { mapping }));
    expect(shown.body).toMatchObject({ ready: true, newCount: 2, matchedCount: 0, duplicateCount: 3, firstDate: '2027-04-01', lastDate: '2027-04-03' });
    expect((await commit(file('april.csv', overlap, { mapping }))).body).toMatchObject({ addedCount: 2, duplicateCount: 3 });

    expect(register().map((row) => [row.date, row.name, row.cents])).toEqual([
      ['2027-04-01', 'Coffee', -450], ['2027-04-01', 'Coffee', -450], ['2027-04-02', 'Pay', 150000], ['2027-04-03', 'Bus', -275], ['2027-04-03', 'Coffee', -450],
    ]);
    expect(balance()).toBe(10000 - 450 - 450 + 150000 - 275 - 450);
  });

  it('uses the bank id of an OFX file, so a row it reports again is a duplicate whatever its day', async () => {
    const ofx = readFileSync(new URL('./fixtures/bank-sgml.ofx', import.meta.url));
    expect((await commit(file('bank.ofx', ofx))).body).toMatchObject({ addedCount: 4 });
    const moved = ofx.toString('latin1').replace('<DTPOSTED>20270405', '<DTPOSTED>20270406');
    expect((await commit(file('bank.ofx', moved))).body).toMatchObject({ addedCount: 0, duplicateCount: 4 });
  });

  it('offers a hand-entered transaction of the same amount within three days as a match, and the person can keep them apart', async () => {
    const add = (date: string, name: string, amountCents: number) =>
      api(service, owner, 'POST', '/api/plaid/manual/transactions', { accountId, date, name, amountCents });
    await add('2027-04-02', 'Groceries (typed)', -6107);
    await add('2027-04-01', 'Lunch (typed)', -1200);
    await add('2027-03-20', 'Too early', -999);
    const text = csv('04/04/2027,CORNER GROCER,-61.07', '04/01/2027,DELI,-12.00', '04/01/2027,DELI 2,-12.00', '03/28/2027,Other,-9.99');
    const shown = await preview(file('a.csv', text, { mapping }));
    expect(shown.body).toMatchObject({ newCount: 2, matchedCount: 2 });
    expect((shown.body.matches as Array<{ line: number; transactionName: string }>).map((match) => [match.line, match.transactionName])).toEqual([
      [2, 'Groceries (typed)'],
      [3, 'Lunch (typed)'],
    ]);

    // Line 3 is said to be another purchase: it is added beside the typed one.
    const done = await commit(file('a.csv', text, { mapping, separate: [3] }));
    expect(done.body).toMatchObject({ addedCount: 3, matchedCount: 1 });
    expect(register().map((row) => row.name)).toEqual(['Too early', 'Other', 'DELI', 'DELI 2', 'Lunch (typed)', 'Groceries (typed)']);
    // Read again, the matched row is a duplicate now.
    expect((await preview(file('a.csv', text, { mapping }))).body).toMatchObject({ newCount: 0, matchedCount: 0, duplicateCount: 4 });

    // The undo removes exactly the three rows it added and frees the typed one for a later match.
    expect((await undo()).body).toEqual({ removedCount: 3 });
    expect(register().map((row) => row.name)).toEqual(['Too early', 'Lunch (typed)', 'Groceries (typed)']);
    expect((await preview(file('a.csv', text, { mapping }))).body).toMatchObject({ newCount: 2, matchedCount: 2 });
  });

  it('undoes only the last import, and then the one before it', async () => {
    await commit(file('one.csv', csv('04/01/2027,One,-1.00'), { mapping }));
    await api(service, owner, 'POST', '/api/plaid/manual/transactions', { accountId, date: '2027-04-05', name: 'Typed', amountCents: -500 });
    await commit(file('two.csv', csv('04/02/2027,Two,-2.00', '04/03/2027,Three,-3.00'), { mapping }));
    const status = await api<{ lastImport: { fileName: string; addedCount: number }; mapping: CsvMapping }>(service, owner, 'GET', `/api/plaid/manual/accounts/${accountId}/import`);
    expect(status.body).toMatchObject({ lastImport: { fileName: 'two.csv', addedCount: 2 }, mapping });
    expect((await undo()).body).toEqual({ removedCount: 2 });
    expect(register().map((row) => row.name)).toEqual(['One', 'Typed']);
    expect((await undo()).body).toEqual({ removedCount: 1 });
    expect(balance()).toBe(10000 - 500);
    expect((await undo()).status).toBe(404);
  });

  it('runs the rows through the merchant rules, and they count in the ledger like any other', async () => {
    await api(service, owner, 'POST', '/api/plaid/rules', { merchantKey: 'blue-heron-coffee', label: 'Blue Heron Coffee', category: 'Coffee shops' });
    await commit(file('c.csv', csv('04/01/2027,Blue Heron Coffee,-4.50'), { mapping }));
    expect(register()[0]).toMatchObject({ name: 'Blue Heron Coffee', category: 'Coffee shops' });
    const listed = await api<{ rows: Array<{ name: string; amountCents: number }>; total: number }>(
      service, owner, 'GET', `/api/plaid/transactions?accountId=${accountId}&sort=date_desc&page=1`,
    );
    expect(listed.body.rows.map((row) => [row.name, row.amountCents])).toEqual([['Blue Heron Coffee', -450]]);
  });

  it('remembers the mapping for the account and offers it with the next file', async () => {
    const semicolons: CsvMapping = { ...mapping, delimiter: ';', amount: null, debit: 3, credit: 2 };
    const text = 'When;What;In;Out\n2027-04-01;Tea;;3.00\n';
    const first = await preview(file('x.csv', text));
    expect(first.body).toMatchObject({ format: 'CSV', ready: false, newCount: 0, csv: { delimiter: ';', mapping: null } });
    await commit(file('x.csv', text, { mapping: semicolons }));
    expect(register().map((row) => row.cents)).toEqual([-300]);
    expect((await preview(file('y.csv', text))).body).toMatchObject({ ready: false, csv: { mapping: semicolons } });
    // Another separator chosen for a file reads its first lines again, and the remembered mapping
    // of the other separator is not offered.
    const commas = 'Date,Description,Amount\n04/01/2027,Tea;Cake,-3.00\n';
    expect((await preview(file('z.csv', commas))).status).toBe(422);
    expect((await preview({ ...file('z.csv', commas), delimiter: ',' })).body).toMatchObject({
      ready: false,
      csv: { delimiter: ',', sample: [['Date', 'Description', 'Amount'], ['04/01/2027', 'Tea;Cake', '-3.00']], mapping: { ...mapping, delimiter: ',' } },
    });
  });

  it('writes nothing for a file that is not a statement, one too large, or a failure half way', async () => {
    const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
    const refused = await commit(file('photo.png', png, { mapping }));
    expect(refused.status).toBe(422);
    expect(refused.body.message).toBe("This file isn't a bank statement Fenmor can read: it is not a text file.");

    const big = await commit({ fileName: 'big.csv', content: Buffer.alloc(MAX_FILE_BYTES + 2048, 'a').toString('base64') });
    expect(big.status).toBe(413);
    expect(big.body.message).toMatch(/^This file is larger than 10 MB\./);
    const huge = await commit({ fileName: 'huge.csv', content: 'A'.repeat(IMPORT_BODY_LIMIT) });
    expect([huge.status, huge.body.message]).toEqual([413, big.body.message]);

    const bad = await commit(file('m.csv', csv('04/01/2027,A,-1.00'), { mapping: { ...mapping, amount: 1 } }));
    expect(bad.status).toBe(400);
    expect(bad.body.message).toBe('Choose a different column for each field.');

    // A row whose insert fails takes the whole import with it.
    service.app.db.exec(`CREATE TRIGGER refuse_boom BEFORE INSERT ON transactions WHEN NEW.name = 'BOOM' BEGIN SELECT RAISE(ABORT, 'boom'); END`);
    try {
      const failed = await commit(file('f.csv', csv('04/01/2027,Fine,-1.00', '04/02/2027,BOOM,-2.00'), { mapping }));
      expect(failed.status).toBe(500);
    } finally {
      service.app.db.exec('DROP TRIGGER refuse_boom');
    }
    expect(register()).toEqual([]);
    expect(service.app.db.prepare('SELECT COUNT(*) FROM transaction_imports WHERE account_id = ?').pluck().get(accountId)).toBe(0);
  });

  it('refuses accounts of other households, value-tracking accounts and view-only members', async () => {
    const viewer = await sessionOf(service, 'viewer@fenmor.local');
    const asViewer = await api(service, viewer, 'POST', `/api/plaid/manual/accounts/${accountId}/import/preview`, file('a.csv', csv('04/01/2027,A,-1.00')));
    expect(asViewer.status).toBe(403);
    const house = await api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/accounts', { name: 'House', kind: 'PROPERTY', balanceMode: 'VALUATION', valueCents: 100, valueDate: '2027-04-01' });
    const valued = await api(service, owner, 'POST', `/api/plaid/manual/accounts/${house.body.id}/import/preview`, file('a.csv', csv('04/01/2027,A,-1.00')));
    expect(valued.status).toBe(400);
    expect((await api(service, owner, 'POST', '/api/plaid/manual/accounts/nope/import/preview', file('a.csv', 'x'))).status).toBe(404);
  });
});
