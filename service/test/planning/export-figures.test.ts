import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSession } from '../../src/auth/sessions.js';
import { findUserByEmail } from '../../src/auth/users.js';
import { localDay } from '../../src/platform/days.js';
import { startService, type RunningService } from '../support/helpers.js';
import { api, listItems } from '../support/money-helpers.js';

/*
 * Every figure the dashboard, the budgets, the reports and the ledger show is worked out again
 * here from the household's JSON export alone, with this file's own arithmetic, and must equal
 * the service's to the cent: on the day the demo household is generated, and with the clock
 * moved on (a few days, a month's end, a year's end), its banks synced on each day.
 */

const SEED_DAY = Date.parse('2026-10-27T15:00:00Z');
const HOUR = 3_600_000;
let time = SEED_DAY;
let service: RunningService;
let owner: string;

beforeAll(async () => {
  service = await startService({ now: () => time });
});
afterAll(async () => {
  await service.close();
});

/** A transaction as the export writes it. */
interface Exported {
  id: string;
  date: string;
  name: string;
  accountName: string;
  pending: boolean;
  amountCents: number;
  category: string | null;
  categoryDetailed: string | null;
  splits: Array<{ category: string | null; amountCents: number }>;
  paired: boolean;
}

async function get<T>(path: string): Promise<T> {
  const res = await api<T>(service, owner, 'GET', path);
  expect(res.status, `GET ${path}`).toBe(200);
  return res.body;
}

async function exported(): Promise<Exported[]> {
  const res = await fetch(`${service.url}/api/reports/transactions/export?format=json`, { headers: { authorization: `Bearer ${owner}` } });
  expect(res.status).toBe(200);
  return (await res.json()) as Exported[];
}

// ---------------------------------------------------------------------------------------------
// Calendar and rounding, written out for this test

const month = (day: string) => day.slice(0, 7);
const shiftMonth = (m: string, by: number) => {
  const index = Number(m.slice(0, 4)) * 12 + Number(m.slice(5, 7)) - 1 + by;
  return `${String(Math.floor(index / 12)).padStart(4, '0')}-${String((index % 12) + 1).padStart(2, '0')}`;
};
const daysIn = (m: string) => new Date(Date.UTC(Number(m.slice(0, 4)), Number(m.slice(5, 7)), 0)).getUTCDate();
const dayNumber = (day: string) => Number(day.slice(8, 10));
/** numerator / denominator rounded half up, in whole numbers (denominator > 0). */
const roundedRatio = (numerator: number, denominator: number) => Math.floor((2 * numerator + denominator) / (2 * denominator));
const medianOf = (values: number[]) => {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle]! : roundedRatio(sorted[middle - 1]! + sorted[middle]!, 2);
};
const sum = (values: number[]) => values.reduce((total, value) => total + value, 0);

// ---------------------------------------------------------------------------------------------
// What counts as what

const TRANSFER_CODES = new Set(['TRANSFER_IN', 'TRANSFER_OUT']);
const CARD_AND_LOAN_TRANSFERS = new Set(['LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', 'LOAN_PAYMENTS_OTHER_PAYMENT']);

/** Money moved between the household's own accounts: a pair, or an unsplit transfer by its category. */
function isTransfer(t: Exported): boolean {
  if (t.paired) return true;
  if (t.splits.length > 0 || t.category === null) return false;
  return TRANSFER_CODES.has(t.category) || (t.category === 'LOAN_PAYMENTS' && CARD_AND_LOAN_TRANSFERS.has(t.categoryDetailed ?? ''));
}

/** Spending by category of one transaction (money out that is not a transfer; split ones by part). */
function spendingOf(t: Exported): Array<[string | null, number]> {
  if (t.amountCents >= 0 || isTransfer(t)) return [];
  if (t.splits.length > 0) return t.splits.map((part) => [part.category, -part.amountCents]);
  return [[t.category, -t.amountCents]];
}

function flows(list: readonly Exported[]) {
  const counted = list.filter((t) => !isTransfer(t));
  const inCents = sum(counted.map((t) => Math.max(t.amountCents, 0)));
  const outCents = sum(counted.map((t) => Math.max(-t.amountCents, 0)));
  return { inCents, outCents, netCents: inCents - outCents };
}

/** The visible transactions of a month; of the month holding today, only those up to today. */
function ofMonth(list: readonly Exported[], m: string, today: string) {
  return list.filter((t) => month(t.date) === m && (m !== month(today) || t.date <= today));
}

// ---------------------------------------------------------------------------------------------
// The figures, from the export

function cashFlow(list: readonly Exported[], today: string) {
  const months = Array.from({ length: 12 }, (_, index) => shiftMonth(month(today), index - 11));
  return {
    today,
    months: months.map((m) => ({ month: m, ...flows(ofMonth(list, m, today)), partial: m === month(today) })),
  };
}

function pace(list: readonly Exported[], today: string) {
  const spentOn = (test: (t: Exported) => boolean) => sum(list.filter(test).flatMap((t) => spendingOf(t).map(([, cents]) => cents)));
  const day = dayNumber(today);
  const spentCents = spentOn((t) => month(t.date) === month(today) && t.date <= today);
  const before = [1, 2, 3]
    .map((back) => shiftMonth(month(today), -back))
    .map((m) => ({ total: spentOn((t) => month(t.date) === m), toDate: spentOn((t) => month(t.date) === m && dayNumber(t.date) <= day) }))
    .filter((entry) => entry.total !== 0);
  return {
    month: month(today),
    dayOfMonth: day,
    daysInMonth: daysIn(month(today)),
    spentCents,
    typicalToDateCents: medianOf(before.map((entry) => entry.toDate)),
    typicalMonthCents: medianOf(before.map((entry) => entry.total)),
    projectedCents: roundedRatio(spentCents * daysIn(month(today)), day),
    today,
  };
}

interface BudgetsAnswer {
  month: string;
  current: boolean;
  dayOfMonth: number;
  daysInMonth: number;
  budgeted: Array<{ category: string; limitCents: number; spentCents: number; remainingCents: number; over: boolean }>;
  unbudgeted: Array<{ category: string | null; spentCents: number }>;
  budgetedLimitCents: number;
  budgetedSpentCents: number;
  unbudgetedSpentCents: number;
  totalSpentCents: number;
}

/** A month's budgets: the limits are the household's settings, every figure beside them is worked out. */
function budgets(list: readonly Exported[], m: string, today: string, limits: ReadonlyMap<string, number>): BudgetsAnswer {
  const spent = new Map<string | null, number>();
  for (const t of list.filter((t) => month(t.date) === m)) {
    for (const [category, cents] of spendingOf(t)) spent.set(category, (spent.get(category) ?? 0) + cents);
  }
  const budgeted = [...limits]
    .map(([category, limitCents]) => {
      const spentCents = spent.get(category) ?? 0;
      return { category, limitCents, spentCents, remainingCents: limitCents - spentCents, over: spentCents > limitCents };
    })
    .sort((a, b) => b.spentCents / b.limitCents - a.spentCents / a.limitCents || a.category.localeCompare(b.category));
  const unbudgeted = [...spent]
    .filter(([category, cents]) => cents > 0 && (category === null || !limits.has(category)))
    .map(([category, spentCents]) => ({ category, spentCents }))
    .sort((a, b) => b.spentCents - a.spentCents || (a.category ?? '').localeCompare(b.category ?? ''));
  const budgetedSpentCents = sum(budgeted.map((entry) => entry.spentCents));
  const unbudgetedSpentCents = sum(unbudgeted.map((entry) => entry.spentCents));
  return {
    month: m,
    current: m === month(today),
    dayOfMonth: dayNumber(today),
    daysInMonth: daysIn(m),
    budgeted,
    unbudgeted,
    budgetedLimitCents: sum(budgeted.map((entry) => entry.limitCents)),
    budgetedSpentCents,
    unbudgetedSpentCents,
    totalSpentCents: budgetedSpentCents + unbudgetedSpentCents,
  };
}

/** The report months, newest first: at most 24, from the first month with a transaction. */
function reportMonths(list: readonly Exported[], today: string) {
  if (list.length === 0) return [];
  const first = month(list.map((t) => t.date).sort()[0]!);
  const earliest = shiftMonth(month(today), -23);
  const from = first > earliest ? first : earliest;
  const net = (m: string) => flows(ofMonth(list, m, today)).netCents;
  const months = [];
  for (let m = month(today); m >= from; m = shiftMonth(m, -1)) {
    const transactions = ofMonth(list, m, today);
    const series = [5, 4, 3, 2, 1, 0].map((back) => shiftMonth(m, -back)).filter((past) => past >= first).map(net);
    months.push({ month: m, ...flows(transactions), transactionCount: transactions.length, partial: m === month(today), series });
  }
  return months;
}

/** The ledger's summary of a set of transactions. */
function ledgerSummary(list: readonly Exported[]) {
  let transferCents = 0;
  let uncategorizedCount = 0;
  let uncategorizedOutCents = 0;
  const byCategory = new Map<string, number>();
  for (const t of list) {
    if (isTransfer(t)) {
      transferCents += Math.abs(t.amountCents);
      continue;
    }
    const parts = t.splits.length > 0 ? t.splits : [{ category: t.category, amountCents: t.amountCents }];
    if (parts.some((part) => part.category === null)) uncategorizedCount += 1;
    for (const [category, cents] of spendingOf(t)) {
      if (category === null) uncategorizedOutCents += cents;
      else byCategory.set(category, (byCategory.get(category) ?? 0) + cents);
    }
  }
  const topCategories = [...byCategory]
    .filter(([, cents]) => cents > 0)
    .sort(([a, x], [b, y]) => y - x || (a < b ? -1 : 1))
    .slice(0, 4)
    .map(([category, cents]) => ({ category, cents }));
  return { ...flows(list), count: list.length, transferCents, topCategories, uncategorizedCount, uncategorizedOutCents };
}

// ---------------------------------------------------------------------------------------------

/** Moves the clock to `at` and, past the seed day, syncs every bank that lets the household in. */
async function moveTo(at: number): Promise<void> {
  time = at;
  owner = createSession(service.app.db, findUserByEmail(service.app.db, 'demo@fenmor.local')!.id, { now: time }).token;
  if (at === SEED_DAY) return;
  for (const item of await listItems(service, owner)) {
    if (item.status === 'LOGIN_REQUIRED' || item.status === 'REVOKED') continue;
    const res = await api(service, owner, 'POST', `/api/plaid/items/${item.id}/sync`);
    expect(res.status).toBe(200);
  }
}

/**
 * What a household does to its ledger, through the service: a purchase hidden, one split between a
 * category of its own and none, one moved to another category with a budget, and cash taken out
 * of checking recorded in the wallet and paired with its withdrawal.
 */
async function householdEdits(list: readonly Exported[], today: string): Promise<void> {
  const send = async (method: string, path: string, body?: unknown) => {
    const res = await api<{ id?: string }>(service, owner, method, path, body);
    expect(res.status, `${method} ${path}: ${JSON.stringify(res.body)}`).toBe(200);
    return res.body;
  };
  const byDate = [...list].sort((a, b) => a.date.localeCompare(b.date) || a.name.localeCompare(b.name) || a.amountCents - b.amountCents);
  const free = (t: Exported) => !t.pending && !t.paired && t.splits.length === 0 && t.amountCents < -200;
  const thisMonth = byDate.filter((t) => month(t.date) === month(today) && free(t));
  const lastMonth = byDate.filter((t) => month(t.date) === shiftMonth(month(today), -1) && free(t));

  const hidden = lastMonth.find((t) => t.category === 'FOOD_AND_DRINK')!;
  await send('PATCH', `/api/plaid/transactions/${hidden.id}`, { hidden: true });
  const split = thisMonth.filter((t) => t.category === 'GENERAL_MERCHANDISE').at(-1)!;
  const gift = Math.round(split.amountCents * 0.6);
  await send('PUT', `/api/plaid/transactions/${split.id}/splits`, {
    parts: [{ category: 'Gifts', amountCents: gift }, { category: null, amountCents: split.amountCents - gift }],
  });
  const moved = thisMonth.find((t) => t.category === 'TRANSPORTATION')!;
  await send('PATCH', `/api/plaid/transactions/${moved.id}`, { userCategory: 'Pets' });
  await send('PUT', '/api/plaid/budgets', { category: 'Gifts', month: month(today), limitCents: 5000 });

  const withdrawal = thisMonth.find((t) => t.accountName === 'Everyday Checking' && t !== split && t !== moved)!;
  const groups = await get<Array<{ accounts: Array<{ id: string; name: string }> }>>('/api/plaid/manual/accounts');
  const wallet = groups.flatMap((group) => group.accounts).find((account) => account.name === 'Wallet Cash')!;
  const { id: cash } = await send('POST', '/api/plaid/manual/transactions', {
    accountId: wallet.id,
    date: withdrawal.date,
    name: 'Cash from checking',
    amountCents: -withdrawal.amountCents,
  });
  const pairRes = await api(service, owner, 'POST', '/api/plaid/transactions/pairs', { outflowId: withdrawal.id, inflowId: cash });
  expect(pairRes.status, JSON.stringify(pairRes.body)).toBe(200);
}

/** The seed day, three days on, a month's last day, the first of the next, a year's last day, the first of the next. */
const DAYS: Array<[string, number]> = [
  ['the seed day', SEED_DAY],
  ['three days on', SEED_DAY + 3 * 24 * HOUR],
  ["a month's last day", Date.parse('2026-11-30T21:00:00Z')],
  ['the first of the next month', Date.parse('2026-12-01T09:00:00Z')],
  ["a year's last day", Date.parse('2026-12-31T20:00:00Z')],
  ['the first of the next year', Date.parse('2027-01-01T10:00:00Z')],
];

describe('every figure worked out again from the JSON export', () => {
  it.each(DAYS)('on %s', async (_label, at) => {
    await moveTo(at);
    const today = localDay(time);
    if (at === SEED_DAY) await householdEdits(await exported(), today);
    const list = await exported();
    expect(list.length).toBeGreaterThan(500);
    expect(list.filter((t) => t.paired)).toHaveLength(2);

    expect(await get('/api/plaid/insights/cash-flow')).toEqual(cashFlow(list, today));
    expect(await get('/api/plaid/insights/pace')).toEqual(pace(list, today));

    for (const m of [month(today), shiftMonth(month(today), -1)]) {
      const answer = await get<BudgetsAnswer & { today: string; categories: string[] }>(`/api/plaid/budgets?month=${m}`);
      expect(answer.budgeted.length).toBeGreaterThan(0);
      const limits = new Map(answer.budgeted.map((entry) => [entry.category, entry.limitCents]));
      const { today: _today, categories: _categories, ...figures } = answer;
      expect(figures, `budgets of ${m}`).toEqual(budgets(list, m, today, limits));
    }

    expect((await get<{ months: unknown[] }>('/api/reports/months')).months).toEqual(reportMonths(list, today));

    const whole = await get<{ total: number; summary: unknown }>('/api/plaid/transactions');
    expect(whole.total).toBe(list.length);
    expect(whole.summary).toEqual(ledgerSummary(list));
    // A range that starts mid-month and ends today: whole months and loose days together.
    const from = `${shiftMonth(month(today), -2)}-12`;
    const range = await get<{ summary: unknown }>(`/api/plaid/transactions?from=${from}&to=${today}`);
    expect(range.summary).toEqual(ledgerSummary(list.filter((t) => t.date >= from && t.date <= today)));
  });
});
