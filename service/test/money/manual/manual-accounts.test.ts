import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { sessionOf, testClock } from '../../support/auth-helpers.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { ledger, otherHousehold } from '../../support/ledger-helpers.js';
import { api, listItems } from '../../support/money-helpers.js';

interface ManualAnswer {
  id: string;
  name: string;
  kind: string;
  type: string;
  balanceMode: string;
  currentCents: number | null;
  details: Record<string, unknown> | null;
  securedDebts: Array<{ id: string; name: string; institutionName: string; currentCents: number | null; interestRateBps: number | null }>;
  equityCents: number | null;
}
interface GroupAnswer {
  kind: string;
  label: string;
  totalCents: number;
  accounts: ManualAnswer[];
}

const clock = testClock(new Date(2027, 3, 15, 12).getTime());
let service: RunningService;
/** The owner of a household with the Summit card linked and no manual accounts. */
let owner: string;
let viewer: string;
let demoOwner: string;
let cardId: string;

const groups = async (token = owner) => (await api<GroupAnswer[]>(service, token, 'GET', '/api/plaid/manual/accounts')).body;
const accountNamed = async (name: string) => {
  const found = (await groups()).flatMap((group) => group.accounts).find((account) => account.name === name);
  if (!found) throw new Error(`No manual account "${name}".`);
  return found;
};
const create = (body: Record<string, unknown>, token = owner) => api<{ id: string }>(service, token, 'POST', '/api/plaid/manual/accounts', body);
const liabilityOf = (id: string) =>
  service.app.db
    .prepare(
      `SELECT type, debt_kind AS kind, interest_rate_bps AS interestRateBps, minimum_payment_cents AS minimumPaymentCents,
              next_due_date AS nextDueDate, origination_principal_cents AS originationPrincipalCents,
              expected_payoff_date AS expectedPayoffDate FROM accounts WHERE id = ?`,
    )
    .get(id);

beforeAll(async () => {
  service = await startService({ now: clock.now });
  owner = await otherHousehold(service, clock.now());
  [viewer, demoOwner] = (await Promise.all(['viewer@fenmor.local', 'demo@fenmor.local'].map((email) => sessionOf(service, email)))) as [string, string];
  cardId = (await listItems(service, owner))[0]!.accounts[0]!.id;
});
afterAll(async () => {
  await service.close();
});

describe('manual accounts', () => {
  it('creates a property secured by a linked card and a new manual loan, with equity', async () => {
    const created = await create({
      name: '  Lake Cabin ',
      kind: 'PROPERTY',
      balanceMode: 'VALUATION',
      valueCents: 30_000_000,
      valueDate: '2027-04-01',
      details: { address: ' 9 Shore Rd ', city: 'Duluth', state: '', postalCode: '55802' },
      securedByDebtIds: [cardId],
      loan: {
        name: 'Cabin Loan',
        valueCents: 12_000_000,
        valueDate: '2027-04-01',
        liability: { kind: 'MORTGAGE', interestRateBps: 625, minimumPaymentCents: 95_000, nextDueDate: '2027-05-01' },
      },
    });
    expect(created.status).toBe(200);
    const cabin = await accountNamed('Lake Cabin');
    expect(cabin).toMatchObject({
      id: created.body.id,
      kind: 'PROPERTY',
      type: 'other',
      currentCents: 30_000_000,
      details: { address: '9 Shore Rd', city: 'Duluth', postalCode: '55802' },
      equityCents: 30_000_000 - 124_599 - 12_000_000,
    });
    expect(cabin.securedDebts.map((debt) => [debt.name, debt.institutionName, debt.currentCents])).toEqual([
      ['Summit Rewards Card', 'Summit Card Co.', 124_599],
      ['Cabin Loan', 'Manual', 12_000_000],
    ]);
    const loan = await accountNamed('Cabin Loan');
    expect(loan).toMatchObject({ kind: 'LOAN', type: 'loan', balanceMode: 'VALUATION', currentCents: 12_000_000 });
    expect(liabilityOf(loan.id)).toEqual({
      type: 'loan',
      kind: 'MORTGAGE',
      interestRateBps: 625,
      minimumPaymentCents: 95_000,
      nextDueDate: '2027-05-01',
      originationPrincipalCents: null,
      expectedPayoffDate: null,
    });
    const groupsNow = await groups();
    expect(groupsNow.map((group) => [group.kind, group.totalCents])).toEqual([
      ['PROPERTY', 30_000_000],
      ['LOAN', -12_000_000],
    ]);
  });

  it('keeps a value history: one value a day, the latest is the balance', async () => {
    const cabin = await accountNamed('Lake Cabin');
    const values = `/api/plaid/manual/accounts/${cabin.id}/values`;
    const put = (date: string, valueCents: number) => api(service, owner, 'PUT', `/api/plaid/manual/accounts/${cabin.id}/value`, { date, valueCents });
    expect((await put('2027-03-01', 29_000_000)).status).toBe(200);
    expect((await accountNamed('Lake Cabin')).currentCents).toBe(30_000_000); // an older value
    await put('2027-04-10', 31_000_000);
    await put('2027-04-10', 31_500_000); // replaces that day's value
    expect((await api(service, owner, 'GET', values)).body).toEqual([
      { date: '2027-04-10', valueCents: 31_500_000 },
      { date: '2027-04-01', valueCents: 30_000_000 },
      { date: '2027-03-01', valueCents: 29_000_000 },
    ]);
    expect((await accountNamed('Lake Cabin')).currentCents).toBe(31_500_000);
    expect((await api(service, owner, 'DELETE', `${values}/2027-04-10`)).status).toBe(200);
    expect((await accountNamed('Lake Cabin')).currentCents).toBe(30_000_000);
    expect((await api(service, owner, 'DELETE', `${values}/2027-04-10`)).status).toBe(404);
    for (const bad of [
      { date: '2027-02-30', valueCents: 1 },
      { date: '2027-02-01', valueCents: -1 },
      { date: '2027-02-01', valueCents: 1.5 },
    ]) {
      expect((await api(service, owner, 'PUT', `/api/plaid/manual/accounts/${cabin.id}/value`, bad)).status, JSON.stringify(bad)).toBe(400);
    }
  });

  it('keeps a register: the balance follows it, the ledger lists it, a debt reads it the other way', async () => {
    const wallet = await create({ name: 'Wallet', kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents: 10_000, openingDate: '2027-04-01' });
    const add = (accountId: string, amountCents: number, name = 'Coffee') =>
      api<{ id: string }>(service, owner, 'POST', '/api/plaid/manual/transactions', { accountId, date: '2027-04-12', name, amountCents });
    const coffee = await add(wallet.body.id, -450);
    await add(wallet.body.id, 2_000, 'Found money');
    expect((await accountNamed('Wallet')).currentCents).toBe(11_550);
    const rows = (await ledger(service, owner, { accountId: wallet.body.id, sort: 'date_desc', page: '1' })).rows;
    expect(rows.map((row) => [row.name, row.amountCents, row.accountType, row.institutionName])).toEqual(
      expect.arrayContaining([
        ['Coffee', -450, 'depository', 'Manual'],
        ['Found money', 2_000, 'depository', 'Manual'],
      ]),
    );
    expect((await ledger(service, owner, { search: 'Found money' })).total).toBe(1);

    // Editing the amount drops the splits, which no longer add up.
    const db = service.app.db;
    const householdId = db.prepare('SELECT household_id FROM accounts WHERE id = ?').pluck().get(wallet.body.id);
    db.prepare('INSERT INTO transaction_splits (transaction_id, position, household_id, category, amount_cents) VALUES (?, 0, ?, ?, -450)').run(
      coffee.body.id,
      householdId,
      'Dining',
    );
    const edit = (body: Record<string, unknown>) => api(service, owner, 'PATCH', `/api/plaid/manual/transactions/${coffee.body.id}`, body);
    expect((await edit({ date: '2027-04-13', name: 'Coffee beans', amountCents: -450 })).status).toBe(200);
    expect(db.prepare('SELECT COUNT(*) FROM transaction_splits WHERE transaction_id = ?').pluck().get(coffee.body.id)).toBe(1);
    expect((await edit({ date: '2027-04-13', name: 'Coffee beans', amountCents: 450 })).status).toBe(200);
    expect(db.prepare('SELECT COUNT(*) FROM transaction_splits WHERE transaction_id = ?').pluck().get(coffee.body.id)).toBe(0);
    expect((await accountNamed('Wallet')).currentCents).toBe(12_450);
    expect((await api(service, owner, 'DELETE', `/api/plaid/manual/transactions/${coffee.body.id}`)).status).toBe(200);
    expect((await accountNamed('Wallet')).currentCents).toBe(12_000);

    // A linked transaction is not a manual one.
    const linked = (await ledger(service, owner, { accountId: cardId })).rows[0]!;
    expect((await api(service, owner, 'DELETE', `/api/plaid/manual/transactions/${linked.id}`)).status).toBe(404);

    // On a card, a charge (money out) raises what is owed and a payment lowers it.
    const card = await create({
      name: 'Store Card',
      kind: 'LOAN',
      balanceMode: 'LEDGER',
      openingBalanceCents: 5_000,
      openingDate: '2027-04-01',
      liability: { kind: 'CREDIT', interestRateBps: null },
    });
    await add(card.body.id, -2_500, 'Shoes');
    await add(card.body.id, 1_000, 'Payment');
    expect(await accountNamed('Store Card')).toMatchObject({ type: 'credit', currentCents: 6_500 });
    // A value account has no register.
    const cabin = await accountNamed('Lake Cabin');
    expect((await add(cabin.id, -100)).status).toBe(400);
  });

  it('renames, changes details and a loan liability', async () => {
    const loan = await accountNamed('Cabin Loan');
    const patch = (id: string, body: Record<string, unknown>) => api(service, owner, 'PATCH', `/api/plaid/manual/accounts/${id}`, body);
    expect((await patch(loan.id, { name: 'Cabin Mortgage', liability: { kind: 'CREDIT', originationPrincipalCents: 15_000_000, expectedPayoffDate: '2040-01-01' } })).status).toBe(200);
    expect(liabilityOf(loan.id)).toEqual({
      type: 'credit',
      kind: 'CREDIT',
      interestRateBps: 625,
      minimumPaymentCents: 95_000,
      nextDueDate: '2027-05-01',
      originationPrincipalCents: 15_000_000,
      expectedPayoffDate: '2040-01-01',
    });
    const cabin = await accountNamed('Lake Cabin');
    expect((await patch(cabin.id, { name: 'Lake House', details: { city: 'Ely' } })).status).toBe(200);
    expect(await accountNamed('Lake House')).toMatchObject({ details: { city: 'Ely' } });
    expect((await patch(cabin.id, { details: null })).status).toBe(200);
    expect((await accountNamed('Lake House')).details).toBeNull();
    expect((await patch(cabin.id, { liability: { kind: 'LOAN' } })).status).toBe(400);
  });

  it('links and unlinks debts of the household only', async () => {
    const house = await accountNamed('Lake House');
    const wallet = await accountNamed('Wallet');
    const secured = (assetId: string, debtId: string) => `/api/plaid/manual/accounts/${assetId}/secured/${debtId}`;
    expect((await api(service, owner, 'DELETE', secured(house.id, cardId))).status).toBe(200);
    expect((await accountNamed('Lake House')).securedDebts.map((debt) => debt.name)).toEqual(['Cabin Mortgage']);
    expect((await api(service, owner, 'DELETE', secured(house.id, cardId))).status).toBe(404);
    expect((await api(service, owner, 'PUT', secured(house.id, cardId))).status).toBe(200);
    expect((await accountNamed('Lake House')).securedDebts.map((debt) => debt.name)).toEqual(['Cabin Mortgage', 'Summit Rewards Card']);
    expect((await api(service, owner, 'PUT', secured(house.id, wallet.id))).status).toBe(400); // not a debt
    expect((await api(service, owner, 'PUT', secured(wallet.id, cardId))).status).toBe(400); // cash is not secured
    const demoDebt = (await listItems(service, demoOwner)).flatMap((item) => item.accounts).find((account) => account.type === 'loan')!;
    expect((await api(service, owner, 'PUT', secured(house.id, demoDebt.id))).status).toBe(404);
  });

  it('refuses what the wizard would not send, and view-only members', async () => {
    const base = { name: 'Thing', kind: 'VEHICLE', balanceMode: 'VALUATION', valueCents: 100, valueDate: '2027-04-01' };
    for (const body of [
      { ...base, name: '   ' },
      { ...base, name: 'x'.repeat(61) },
      { ...base, details: { year: 19 } },
      { ...base, details: { year: '2019' } },
      { ...base, details: { address: '1 Main St' } },
      { ...base, details: { make: 'Hon\u202Eda' } },
      { ...base, details: { model: 'Civic\nLX' } },
      { ...base, details: { make: 'x'.repeat(101) } },
      { ...base, valueDate: '2027-02-29' },
      { ...base, balanceMode: 'LEDGER' },
      { ...base, kind: 'CASH', securedByDebtIds: [cardId] },
      { ...base, kind: 'CRYPTO', liability: { kind: 'LOAN' } },
      { ...base, loan: { name: ' ', valueCents: 1, valueDate: '2027-04-01' } },
    ]) {
      expect((await create(body)).status, JSON.stringify(body)).toBe(400);
    }
    expect((await create({ ...base, details: { year: 2019, make: 'Honda' } })).status).toBe(200);
    expect(await accountNamed('Thing')).toMatchObject({ details: { year: 2019, make: 'Honda' }, currentCents: 100 });
    expect((await create(base, viewer)).status).toBe(403);
    const thing = await accountNamed('Thing');
    expect((await api(service, viewer, 'PUT', `/api/plaid/manual/accounts/${thing.id}/value`, { date: '2027-04-02', valueCents: 5 })).status).toBe(403);
    // Another household's account is not found.
    expect((await api(service, demoOwner, 'PATCH', `/api/plaid/manual/accounts/${thing.id}`, { name: 'Mine' })).status).toBe(404);
    expect((await api(service, demoOwner, 'GET', `/api/plaid/manual/accounts/${thing.id}/values`)).status).toBe(404);
  });
});
