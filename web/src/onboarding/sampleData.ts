// The tour's sample household: three accounts, a month of transactions, five recurring streams,
// four budgets, two goals and a card debt, all dated from the local calendar day the answer is
// built on. The figures of the answers come from the same pure rules the service uses.

import { budgetsMonthOf } from '@service/planning/budgets/rules';
import { commitmentsOf, paceOf } from '@service/planning/dashboard/rules';
import { DEFAULT_PLAN, debtOf, debtsAnswer } from '@service/planning/debts/rules';
import { lowestOfAll } from '@service/planning/forecast/rules';
import { monthlyCentsOf } from '@service/planning/recurring/rules';
import { savingsFigures } from '@service/planning/savings/rules';
import {
  isTransfer,
  spendingByCategory,
  spendingOf,
  summarize,
} from '@service/money/ledger/money-rules';
import type { Account, PlaidItem } from '../money/accounts/types';
import type { CategorySummary, Merchant, Rule } from '../money/categories/types';
import type { Transaction, TransactionList } from '../money/transactions/types';
import type { BudgetsMonth } from '../planning/budgets/types';
import type {
  CashFlow,
  CashFlowMonth,
  Commitments,
  History,
  HistoryRange,
  Pace,
} from '../planning/dashboard/types';
import type { DebtsResponse } from '../planning/debts/types';
import type { AccountForecast, Forecast } from '../planning/forecast/types';
import type { RecurringList, RecurringStreamDetail } from '../planning/recurring/types';
import type { MonthInsights, ReportMonth } from '../planning/reports/types';
import type { Savings } from '../planning/savings/types';
import { addDays, addMonths, monthKey } from '../app/format';

interface SampleAccount extends Account {
  institutionName: string;
}

const CHECKING: SampleAccount = {
  id: 'demo-checking',
  name: 'Everyday Checking',
  mask: '4821',
  type: 'depository',
  subtype: 'checking',
  currentCents: 482350,
  availableCents: 478200,
  interestRateBps: null,
  institutionName: 'Chase',
};
const SAVINGS: SampleAccount = {
  id: 'demo-savings',
  name: 'High-Yield Savings',
  mask: '7710',
  type: 'depository',
  subtype: 'savings',
  currentCents: 1250000,
  availableCents: 1250000,
  interestRateBps: 415,
  institutionName: 'Chase',
};
const CARD: SampleAccount = {
  id: 'demo-card',
  name: 'Platinum Card',
  mask: '0005',
  type: 'credit',
  subtype: 'credit card',
  currentCents: 68420,
  availableCents: null,
  interestRateBps: null,
  institutionName: 'American Express',
};

const accountOf = (account: SampleAccount): Account => ({
  id: account.id,
  name: account.name,
  mask: account.mask,
  type: account.type,
  subtype: account.subtype,
  currentCents: account.currentCents,
  availableCents: account.availableCents,
  interestRateBps: account.interestRateBps,
});

interface Seed {
  offset: number;
  name: string;
  merchant: string;
  amountCents: number;
  category: string;
  monthly: boolean;
}

const seed = (
  offset: number,
  name: string,
  merchant: string,
  amountCents: number,
  category: string,
  monthly = false,
): Seed => ({ offset, name, merchant, amountCents, category, monthly });

export const SEEDS: readonly Seed[] = [
  seed(-1, 'Starbucks', 'Starbucks', -725, 'Dining'),
  seed(-2, 'Whole Foods Market', 'Whole Foods', -8420, 'Groceries'),
  seed(-3, 'Blue Bottle Coffee', 'Blue Bottle Coffee', -650, 'Dining'),
  seed(-4, 'Shell Gas', 'Shell', -4890, 'Transport'),
  seed(-5, 'Acme Payroll', 'Acme Inc', 320000, 'Income', true),
  seed(-6, 'Netflix', 'Netflix', -1599, 'Subscriptions', true),
  seed(-7, 'Chipotle', 'Chipotle', -1235, 'Dining'),
  seed(-8, 'Amazon', 'Amazon', -3499, 'Shopping'),
  seed(-9, 'La Colombe Coffee', 'La Colombe Coffee', -575, 'Dining'),
  seed(-10, "Trader Joe's", "Trader Joe's", -6215, 'Groceries'),
  seed(-11, 'City Power & Light', 'City Power', -9640, 'Utilities', true),
  seed(-12, 'Spotify', 'Spotify', -1099, 'Subscriptions', true),
  seed(-14, 'Sunrise Property Rent', 'Sunrise Property', -180000, 'Housing', true),
  seed(-16, 'Drip Coffee Roasters', 'Drip Coffee Roasters', -540, 'Dining'),
  seed(-19, 'Acme Payroll', 'Acme Inc', 320000, 'Income', true),
];

export const CATEGORIES: readonly string[] = [
  'Dining',
  'Groceries',
  'Housing',
  'Income',
  'Shopping',
  'Subscriptions',
  'Transport',
  'Utilities',
];

interface RecurringSeed {
  id: string;
  label: string;
  direction: 'OUTFLOW' | 'INFLOW';
  frequency: 'MONTHLY' | 'BIWEEKLY';
  amountCents: number;
  nextInDays: number;
}

const RECURRING: readonly RecurringSeed[] = [
  {
    id: 'demo-rent',
    label: 'Sunrise Property Rent',
    direction: 'OUTFLOW',
    frequency: 'MONTHLY',
    amountCents: 180000,
    nextInDays: 16,
  },
  {
    id: 'demo-payroll',
    label: 'Acme Payroll',
    direction: 'INFLOW',
    frequency: 'BIWEEKLY',
    amountCents: 320000,
    nextInDays: 9,
  },
  {
    id: 'demo-power',
    label: 'City Power & Light',
    direction: 'OUTFLOW',
    frequency: 'MONTHLY',
    amountCents: 9640,
    nextInDays: 19,
  },
  {
    id: 'demo-netflix',
    label: 'Netflix',
    direction: 'OUTFLOW',
    frequency: 'MONTHLY',
    amountCents: 1599,
    nextInDays: 24,
  },
  {
    id: 'demo-spotify',
    label: 'Spotify',
    direction: 'OUTFLOW',
    frequency: 'MONTHLY',
    amountCents: 1099,
    nextInDays: 18,
  },
];

const BUDGET_LIMITS = new Map<string, number>([
  ['Dining', 25000],
  ['Groceries', 40000],
  ['Transport', 15000],
  ['Subscriptions', 5000],
]);

/** The days of the spending history: every seed at its offset and 30 … 150 days before it. */
const HISTORY_REPEATS = [0, 30, 60, 90, 120, 150];

const round = (value: number) => Math.floor(value + 0.5);

/** The transaction rows of the sample, newest first. */
export function transactionRows(today: string): Transaction[] {
  return SEEDS.map((s): Transaction => {
    const date = addDays(today, s.offset);
    const account = s.amountCents > 0 || s.monthly ? CHECKING : CARD;
    return {
      id: `demo-${s.name.toLowerCase().replace(/[^a-z]+/g, '-')}-${date}`,
      date,
      name: s.name,
      merchantName: s.merchant,
      amountCents: s.amountCents,
      pending: s.offset === -1,
      accountId: account.id,
      accountName: account.name,
      accountMask: account.mask,
      accountType: account.type,
      institutionName: account.institutionName,
      category: s.category,
      userCategory: null,
      categoryDetailed: null,
      logoUrl: null,
      merchantKey: s.merchant.toLowerCase(),
      splits: [],
      origin: 'PLAID',
      paired: false,
    };
  }).sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}

/** One spending input of the history: what the service's spending rules look at. */
interface SpendingInput {
  date: string;
  amountCents: number;
  category: string;
  categoryDetailed: null;
  paired: false;
  splits: [];
}

export function spendingHistory(today: string): SpendingInput[] {
  return SEEDS.flatMap((s) =>
    HISTORY_REPEATS.map((back): SpendingInput => ({
      date: addDays(today, s.offset - back),
      amountCents: s.amountCents,
      category: s.category,
      categoryDetailed: null,
      paired: false,
      splits: [],
    })),
  );
}

/** The month holding today and the eleven before it, oldest first, over the spending history. */
export function cashFlowMonths(today: string): CashFlowMonth[] {
  const current = monthKey(today);
  const months = Array.from({ length: 12 }, (_, i) => addMonths(current, i - 11));
  const totals = new Map(months.map((month) => [month, { inCents: 0, outCents: 0 }]));
  for (const input of spendingHistory(today)) {
    if (input.date > today || isTransfer({ ...input, split: false })) continue;
    const entry = totals.get(monthKey(input.date));
    if (!entry) continue;
    if (input.amountCents < 0) entry.outCents -= input.amountCents;
    else entry.inCents += input.amountCents;
  }
  return months.map((month) => {
    const { inCents, outCents } = totals.get(month) ?? { inCents: 0, outCents: 0 };
    return { month, inCents, outCents, netCents: inCents - outCents, partial: month === current };
  });
}

function items(now: Date): PlaidItem[] {
  const item = (id: string, institutionName: string, accounts: SampleAccount[]): PlaidItem => ({
    id,
    institutionName,
    status: 'ACTIVE',
    consentExpiresAt: null,
    newAccountsAvailable: false,
    accountCount: accounts.length,
    lastSyncedAt: now.toISOString(),
    accounts: accounts.map(accountOf),
  });
  return [
    item('demo-chase', 'Chase', [CHECKING, SAVINGS]),
    item('demo-amex', 'American Express', [CARD]),
  ];
}

function transactions(today: string, query: URLSearchParams): TransactionList {
  const search = (query.get('search') ?? '').trim().toLowerCase();
  const category = query.get('category');
  const rows = transactionRows(today).filter(
    (row) =>
      (search === '' ||
        [row.name, row.merchantName ?? '', row.category ?? ''].some((text) =>
          text.toLowerCase().includes(search),
        )) &&
      (!category || row.category === category),
  );
  const summary = summarize(
    rows.map((row) => ({
      category: row.category,
      categoryDetailed: null,
      split: false,
      paired: false,
      count: 1,
      inCents: Math.max(row.amountCents, 0),
      outCents: Math.max(-row.amountCents, 0),
    })),
    [],
  );
  return { rows, total: rows.length, page: 1, pageSize: 25, summary };
}

const HISTORY_DAYS: Record<HistoryRange, number> = { '1m': 30, '3m': 90, '1y': 365, all: 420 };

function balanceHistory(today: string, range: string | null): History {
  const n = (HISTORY_DAYS as Partial<Record<string, number>>)[range ?? '1m'] ?? 30;
  const points = Array.from({ length: n + 1 }, (_, i) => {
    const a = i / n;
    const assetCents = round(1732350 - (1 - a) * 240000 + Math.sin(i / 5) * 9000);
    const debtCents = round(68420 + (1 - a) * 22000);
    return { date: addDays(today, i - n), assetCents, debtCents, netCents: assetCents - debtCents };
  });
  return { points, trackingSince: points[0]?.date ?? null };
}

/** A recurring seed as the service's stream record, with its last two charges. */
function stream(s: RecurringSeed, today: string): RecurringStreamDetail {
  const next = addDays(today, s.nextInDays);
  return {
    id: s.id,
    accountId: CHECKING.id,
    accountName: CHECKING.name,
    accountMask: CHECKING.mask,
    merchantKey: s.label.toLowerCase(),
    label: s.label,
    direction: s.direction,
    frequency: s.frequency,
    averageCents: s.amountCents,
    lastCents: s.amountCents,
    monthlyCents: monthlyCentsOf(s.amountCents, s.frequency),
    predictedNextDate: next,
    firstDate: addDays(today, -180),
    lastDate: addDays(next, -30),
    chargeCount: 6,
    plaidStatus: 'MATURE',
    plaidActive: true,
    lifecycle: 'ACTIVE',
    flags: [],
    dismissedFlags: [],
    missingSince: null,
    cancelNote: null,
    cancelledAt: null,
    cancelEffective: null,
    charges: [0, 1].map((k) => ({
      id: `${s.id}-charge-${String(k)}`,
      date: addDays(next, -30 * (k + 1)),
      amountCents: s.direction === 'INFLOW' ? s.amountCents : -s.amountCents,
      name: s.label,
      pending: false,
      accountId: CHECKING.id,
      accountName: CHECKING.name,
      accountMask: CHECKING.mask,
      institutionName: CHECKING.institutionName,
    })),
  };
}

function recurring(today: string): RecurringList {
  const streams = RECURRING.map((s) => stream(s, today));
  const monthly = (direction: string) =>
    streams.filter((s) => s.direction === direction).reduce((sum, s) => sum + s.monthlyCents, 0);
  const outflowMonthlyCents = monthly('OUTFLOW');
  const inflowMonthlyCents = monthly('INFLOW');
  return {
    streams,
    totals: {
      outflowMonthlyCents,
      inflowMonthlyCents,
      netMonthlyCents: inflowMonthlyCents - outflowMonthlyCents,
      alertCount: 0,
    },
    today,
  };
}

function forecastAccount(today: string): AccountForecast {
  const points = Array.from({ length: 31 }, (_, n) => ({
    date: addDays(today, n),
    balanceCents: 482350 + 3000 * n - (n >= 16 ? 180000 : 0),
  }));
  return {
    id: CHECKING.id,
    institutionName: CHECKING.institutionName,
    name: CHECKING.name,
    mask: CHECKING.mask,
    points,
    events: [],
    lowest: lowestOfAll([{ ...CHECKING, points, events: [], lowest: null, undatedSources: 0 }]),
    undatedSources: 0,
  };
}

function forecast(today: string): Forecast {
  return { today, end: addDays(today, 30), accounts: [forecastAccount(today)] };
}

function commitments(today: string): Commitments {
  const available = [CHECKING, SAVINGS].reduce(
    (sum, account) => sum + (account.availableCents ?? account.currentCents ?? 0),
    0,
  );
  const streams = RECURRING.map((s) => ({
    id: s.id,
    label: s.label,
    direction: s.direction,
    frequency: s.frequency,
    averageCents: s.amountCents,
    predictedNextDate: addDays(today, s.nextInDays),
    missingSince: null,
    lifecycle: 'ACTIVE' as const,
    cancelEffective: null,
  }));
  return commitmentsOf(available, streams, forecastAccount(today).lowest, today);
}

function pace(today: string): Pace {
  const byDay = new Map<string, number>();
  for (const input of spendingHistory(today)) {
    const cents = spendingOf(input);
    if (cents > 0) byDay.set(input.date, (byDay.get(input.date) ?? 0) + cents);
  }
  return paceOf(byDay, today);
}

function budgets(today: string, month: string | null): BudgetsMonth {
  const wanted = month ?? monthKey(today);
  const spend = new Map<string | null, number>();
  for (const input of spendingHistory(today)) {
    if (monthKey(input.date) !== wanted || input.date > today) continue;
    for (const part of spendingByCategory(input)) {
      spend.set(part.category, (spend.get(part.category) ?? 0) + part.cents);
    }
  }
  return budgetsMonthOf(wanted, today, spend, BUDGET_LIMITS, CATEGORIES);
}

function categoryDetail(today: string): CategorySummary[] {
  const rows = transactionRows(today);
  return CATEGORIES.map((name) => ({
    name,
    custom: false,
    transactionCount: rows.filter((row) => row.category === name).length,
    ruleCount: name === 'Dining' ? 1 : 0,
  }));
}

const RULES: Rule[] = [
  {
    id: 'demo-rule-coffee',
    merchantKey: 'blue bottle coffee',
    label: 'Blue Bottle Coffee',
    category: 'Dining',
    matchCount: 6,
  },
];

function merchants(today: string): Merchant[] {
  const seen = new Map<string, Merchant>();
  for (const row of transactionRows(today)) {
    if (row.merchantKey && !seen.has(row.merchantKey)) {
      seen.set(row.merchantKey, {
        merchantKey: row.merchantKey,
        label: row.merchantName ?? row.name,
        transactionCount: 2,
      });
    }
  }
  return [...seen.values()];
}

function savings(today: string): Savings {
  const history = Array.from({ length: 60 }, (_, d) => ({
    date: addDays(today, d - 59),
    cents: 1250000 - (59 - d) * 1400,
  }));
  return savingsFigures(
    [CHECKING, SAVINGS].map((account) => ({
      id: account.id,
      name: account.name,
      mask: account.mask,
      subtype: account.subtype,
      currentCents: account.currentCents ?? 0,
      inPool: account === SAVINGS,
    })),
    history,
    [
      {
        id: 'demo-goal-emergency',
        name: 'Emergency fund',
        targetCents: 1000000,
        targetDate: null,
        position: 0,
      },
      {
        id: 'demo-goal-japan',
        name: 'Japan trip',
        targetCents: 400000,
        targetDate: addDays(today, 240),
        position: 1,
      },
    ],
    today,
  );
}

function debts(today: string): DebtsResponse {
  const balanceCents = CARD.currentCents ?? 0;
  const card = debtOf({
    accountId: CARD.id,
    name: CARD.name,
    mask: CARD.mask,
    subtype: CARD.subtype,
    origin: 'PLAID',
    kind: 'CREDIT',
    editable: false,
    balanceCents,
    aprs: [{ type: 'purchase_apr', aprBps: 2399, balanceSubjectToAprCents: balanceCents }],
    interestRateBps: null,
    minimumPaymentCents: 3500,
    nextDueDate: addDays(today, 12),
    isOverdue: false,
    lastPaymentCents: 20000,
    lastPaymentDate: addDays(today, -18),
    originationPrincipalCents: null,
    expectedPayoffDate: null,
    payoffPosition: null,
    minimumOnly: false,
  });
  return debtsAnswer([card], today, DEFAULT_PLAN);
}

function reportMonths(today: string): { months: ReportMonth[] } {
  return {
    months: cashFlowMonths(today)
      .reverse()
      .map((m) => ({ ...m, transactionCount: 15, series: [m.inCents, m.outCents] })),
  };
}

function reportInsights(today: string, month: string): MonthInsights {
  const row = (offset: number, name: string) =>
    `demo-${name.toLowerCase().replace(/[^a-z]+/g, '-')}-${addDays(today, offset)}`;
  return {
    month,
    partial: month === monthKey(today),
    categoryShifts: [
      { category: 'Dining', currentCents: 3725, baselineCents: 2150, deltaCents: 1575 },
      { category: 'Groceries', currentCents: 14635, baselineCents: 16800, deltaCents: -2165 },
    ],
    anomalies: [
      {
        kind: 'large-transaction',
        transactionId: row(-2, 'Whole Foods Market'),
        merchant: 'Whole Foods',
        category: 'Groceries',
        amountCents: -8420,
        typicalCents: -5900,
      },
      {
        kind: 'new-merchant',
        transactionId: row(-16, 'Drip Coffee Roasters'),
        merchant: 'Drip Coffee Roasters',
        category: 'Dining',
        amountCents: -540,
      },
    ],
    subscriptionChanges: [
      {
        kind: 'price-change',
        streamId: 'demo-netflix',
        label: 'Netflix',
        direction: 'OUTFLOW',
        oldCents: 1499,
        newCents: 1599,
      },
      {
        kind: 'new-stream',
        streamId: 'demo-spotify',
        label: 'Spotify',
        direction: 'OUTFLOW',
        amountCents: 1099,
      },
    ],
    recap: [
      { kind: 'budgets-kept', kept: 3, total: 4 },
      { kind: 'savings-rate', rate: 0.66, netCents: 420913, inCents: 640000 },
      { kind: 'net-worth', changeCents: 72730 },
    ],
  };
}

const REPORT_INSIGHTS = /^\/api\/reports\/monthly\/(\d{4}-\d{2})\/insights$/;

/**
 * The sample answer of a GET of `path` with `query`, built on the calendar day `today` at `now`;
 * undefined for a path the sample does not answer.
 */
export function sampleAnswer(
  path: string,
  query: URLSearchParams,
  today: string,
  now: Date,
): unknown {
  switch (path) {
    case '/api/plaid/items':
      return items(now);
    case '/api/plaid/manual/accounts':
    case '/api/plaid/transactions/pairs/review':
      return [];
    case '/api/plaid/transactions':
      return transactions(today, query);
    case '/api/plaid/balances/history':
      return balanceHistory(today, query.get('range'));
    case '/api/plaid/insights/cash-flow':
      return { months: cashFlowMonths(today), today } satisfies CashFlow;
    case '/api/plaid/insights/commitments':
      return commitments(today);
    case '/api/plaid/insights/pace':
      return pace(today);
    case '/api/plaid/budgets':
      return budgets(today, query.get('month'));
    case '/api/plaid/categories':
      return [...CATEGORIES];
    case '/api/plaid/categories/detail':
      return categoryDetail(today);
    case '/api/plaid/rules':
      return RULES;
    case '/api/plaid/merchants':
      return merchants(today);
    case '/api/plaid/savings':
      return savings(today);
    case '/api/plaid/debts':
      return debts(today);
    case '/api/plaid/recurring':
      return recurring(today);
    case '/api/plaid/forecast':
      return forecast(today);
    case '/api/reports/months':
      return reportMonths(today);
    default: {
      const insights = REPORT_INSIGHTS.exec(path);
      return insights?.[1] ? reportInsights(today, insights[1]) : undefined;
    }
  }
}
