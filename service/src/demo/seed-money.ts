import { randomUUID } from 'node:crypto';
import { rememberCategory } from '../money/categories/categories.js';
import type { Db } from '../platform/db.js';
import { addDays, eachDay, localDay, weekday } from '../platform/days.js';
import { accountTemplate, type AccountTemplate } from './sample-institutions.js';
import { addItemAccounts, createItem, type ItemStatus } from '../money/accounts/linked-institutions.js';
import { createManualAccount, linkSecuredDebt } from '../money/accounts/manual-accounts.js';
import { createRule } from '../money/categories/merchant-rules.js';
import { seedDemoPlanning } from '../planning/recurring/demo.js';
import { seedDemoLiabilities } from '../planning/debts/demo.js';
import { seedDemoBudgets } from '../planning/budgets/demo.js';
import { seedDemoSavings } from '../planning/savings/demo.js';
import { refreshManualBalance } from '../money/manual/values.js';
import { DEMO_SEED_PREFIX, seededRandom } from './transaction-generator.js';
import { pairTransfers } from '../money/ledger/transfers.js';

const HOUR_MS = 60 * 60 * 1000;
const DAY_MS = 24 * HOUR_MS;

interface DemoItem {
  institutionId: string;
  name: string;
  status: ItemStatus;
  /** Consent end, from the seeding time; null when the institution gives none. */
  consentExpiresInMs: number | null;
  /** How long before seeding the item last synced; its history ends that day. */
  lastSyncedAgoMs: number;
  accounts: AccountTemplate[];
  /** Accounts the institution offers that are not shared yet. */
  newAccounts?: AccountTemplate[];
}

const account = accountTemplate;

/** Days of history the demo household's accounts have: a year, up to each institution's last sync. */
export const DEMO_HISTORY_DAYS = 365;

/** The household's own categories, in the order they were created. */
export const DEMO_CATEGORIES = ['Subscriptions', 'Pets', 'Home Projects'] as const;
/** The demo's one rule: Netflix goes to Subscriptions. */
export const DEMO_RULE = { merchantKey: 'netflix', label: 'Netflix', category: 'Subscriptions' } as const;
/** How many of the latest posted Chewy purchases were set to Pets by hand, and Costco ones split. */
export const DEMO_PETS_COUNT = 3;
export const DEMO_SPLIT_COUNT = 3;

/** The demo household's institutions, in the order they were linked. */
export const DEMO_ITEMS: readonly DemoItem[] = [
  {
    institutionId: 'ins_local_platypus',
    name: 'First Platypus Bank',
    status: 'ACTIVE',
    consentExpiresInMs: null,
    lastSyncedAgoMs: 2 * HOUR_MS,
    accounts: [
      account('Everyday Checking', 'depository', 'checking', '0000', 482_315, { availableCents: 474_315 }),
      account('Rainy Day Savings', 'depository', 'savings', '1111', 1_250_000),
      account('Platypus Rewards Card', 'credit', 'credit card', '3333', 68_420, {
        availableCents: 931_580,
        interestRateBps: 2199,
      }),
    ],
  },
  {
    institutionId: 'ins_local_tartan',
    name: 'Tartan Credit Union',
    status: 'LOGIN_REQUIRED',
    consentExpiresInMs: null,
    lastSyncedAgoMs: 6 * DAY_MS,
    accounts: [account('Share Checking', 'depository', 'checking', '4821', 91_044)],
  },
  {
    institutionId: 'ins_local_houndstooth',
    name: 'Houndstooth Investments',
    status: 'PENDING_EXPIRATION',
    consentExpiresInMs: 6 * DAY_MS,
    lastSyncedAgoMs: 5 * HOUR_MS,
    accounts: [
      account('Roth IRA', 'investment', 'roth ira', '7710', 3_841_200),
      account('Taxable Brokerage', 'investment', 'brokerage', '7711', 1_520_075),
      account('Company 401(k)', 'investment', '401k', '7712', null),
    ],
  },
  {
    institutionId: 'ins_local_gingham',
    name: 'Gingham Savings',
    status: 'PENDING_EXPIRATION',
    consentExpiresInMs: null,
    lastSyncedAgoMs: DAY_MS,
    accounts: [account('12-Month CD', 'depository', 'cd', '2040', 1_000_000)],
  },
  {
    institutionId: 'ins_local_paisley',
    name: 'Paisley Card Services',
    status: 'REVOKED',
    consentExpiresInMs: null,
    lastSyncedAgoMs: 45 * DAY_MS,
    accounts: [account('Paisley Cash Back', 'credit', 'credit card', '9090', 0)],
  },
  {
    institutionId: 'ins_local_herringbone',
    name: 'Herringbone Bank',
    status: 'ACTIVE',
    consentExpiresInMs: null,
    lastSyncedAgoMs: 40 * 60 * 1000,
    accounts: [
      account('Joint Checking', 'depository', 'checking', '5150', 275_030),
      account('Home Mortgage', 'loan', 'mortgage', '8800', 31_240_000, { interestRateBps: 612 }),
    ],
    newAccounts: [account('Herringbone Savings', 'depository', 'savings', '5151', 1_500_000)],
  },
];

/**
 * The demo household's linked institutions (with generated history), manual accounts and the
 * debts that secure its house and car. Runs inside the demo seed's transaction.
 */
export function seedDemoMoney(db: Db, householdId: string, ownerId: string | null, now: number): void {
  const today = localDay(now);
  // The institutions were linked long ago, one after another.
  const linkedAt = now - 400 * DAY_MS;
  const accountIds = new Map<string, string>();

  DEMO_ITEMS.forEach((demo, index) => {
    const createdAt = linkedAt + index * HOUR_MS;
    const lastSynced = now - demo.lastSyncedAgoMs;
    const item = createItem(db, {
      householdId,
      userId: ownerId,
      institutionId: demo.institutionId,
      institutionName: demo.name,
      status: demo.status,
      consentExpiresAt: demo.consentExpiresInMs === null ? null : new Date(now + demo.consentExpiresInMs).toISOString(),
      newAccountsAvailable: demo.newAccounts !== undefined,
      availableAccounts: demo.newAccounts ?? [],
      lastSyncedAt: new Date(lastSynced).toISOString(),
      seed: `${DEMO_SEED_PREFIX}${demo.institutionId}`,
      createdAt: new Date(createdAt).toISOString(),
    });
    const rows = addItemAccounts(db, item, demo.accounts, {
      createdAt,
      historyTo: localDay(lastSynced),
      today,
      historyDays: DEMO_HISTORY_DAYS,
    });
    for (const row of rows) accountIds.set(`${demo.name}/${row.name}`, row.id);
  });

  const manualAt = (offset: number) => new Date(now - 200 * DAY_MS + offset * HOUR_MS).toISOString();
  const wallet = createManualAccount(db, {
    householdId,
    name: 'Wallet Cash',
    kind: 'CASH',
    balanceMode: 'LEDGER',
    currentCents: 18_000,
    createdAt: manualAt(0),
  });
  const house = createManualAccount(db, {
    householdId,
    name: 'Maple Street House',
    kind: 'PROPERTY',
    currentCents: 42_500_000,
    details: { address: '41 Maple Street', city: 'Springfield', state: 'IL', postalCode: '62704' },
    createdAt: manualAt(1),
  });
  const car = createManualAccount(db, {
    householdId,
    name: 'Family Car',
    kind: 'VEHICLE',
    currentCents: 1_850_000,
    details: { year: 2019, make: 'Honda', model: 'CR-V', bodyType: 'SUV' },
    createdAt: manualAt(2),
  });
  const carLoan = createManualAccount(db, {
    householdId,
    name: 'Car Loan',
    kind: 'LOAN',
    currentCents: 920_000,
    interestRateBps: 549,
    debtKind: 'AUTO',
    createdAt: manualAt(2),
  });
  const coins = createManualAccount(db, {
    householdId,
    name: 'Bitcoin Wallet',
    kind: 'CRYPTO',
    currentCents: 640_000,
    createdAt: manualAt(4),
  });
  const watch = createManualAccount(db, {
    householdId,
    name: 'Watch Collection',
    kind: 'OTHER',
    currentCents: 350_000,
    createdAt: manualAt(5),
  });
  linkSecuredDebt(db, house, accountIds.get('Herringbone Bank/Home Mortgage')!, manualAt(3));
  linkSecuredDebt(db, car, carLoan, manualAt(3));
  seedDemoLiabilities(db, householdId, today);

  // Value histories, oldest first: the latest entry is each account's balance.
  const values: Array<[string, number[]]> = [
    [house, [41_000_000, 41_800_000, 42_500_000]],
    [car, [2_150_000, 2_000_000, 1_850_000]],
    [carLoan, [1_050_000, 985_000, 920_000]],
    [coins, [510_000, 720_000, 640_000]],
    [watch, [350_000]],
  ];
  const addValue = db.prepare('INSERT INTO account_values (account_id, date, value_cents, created_at) VALUES (?, ?, ?, ?)');
  for (const [accountId, history] of values) {
    history.forEach((cents, index) => addValue.run(accountId, addDays(today, -60 * (history.length - 1 - index)), cents, manualAt(6)));
    refreshManualBalance(db, accountId);
  }

  seedWallet(db, householdId, wallet, today, new Date(now - 200 * DAY_MS).toISOString());
  // The opening balance that leaves $180 in the wallet today, whatever the register adds up to.
  db.prepare(
    `UPDATE accounts SET opening_date = ?,
            opening_balance_cents = 18_000 - (SELECT IFNULL(SUM(amount_cents), 0) FROM transactions WHERE account_id = ?)
      WHERE id = ?`,
  ).run(addDays(today, -DEMO_HISTORY_DAYS), wallet, wallet);
  refreshManualBalance(db, wallet);
  seedLedger(db, householdId, now);
  pairTransfers(db, householdId);
  seedDemoPlanning(db, householdId, now);
  seedDemoBudgets(db, householdId, today, now);
  seedDemoSavings(db, householdId, today, now);
}

/**
 * The cash register of the wallet for a year: the farmers market every Saturday (categorised by
 * hand as food) and cash from the ATM on the 1st (a transfer in).
 */
function seedWallet(db: Db, householdId: string, walletId: string, today: string, createdAt: string): void {
  const insert = db.prepare(
    `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, user_category, created_at)
     VALUES (?, ?, ?, 'MANUAL', ?, ?, ?, ?, ?)`,
  );
  for (const day of eachDay(addDays(today, -(DEMO_HISTORY_DAYS - 1)), today)) {
    const random = seededRandom(`${DEMO_SEED_PREFIX}wallet|${day}`);
    if (day.endsWith('-01')) insert.run(randomUUID(), householdId, walletId, day, 20_000, 'Cash from ATM', 'TRANSFER_IN', createdAt);
    if (weekday(day) === 6) {
      const cents = -(1200 + Math.floor(random() * 3300));
      insert.run(randomUUID(), householdId, walletId, day, cents, 'Farmers Market', 'FOOD_AND_DRINK', createdAt);
    }
  }
}

/**
 * The household's own categories and rule, Chewy purchases set to Pets by hand, and Costco
 * purchases split between food and merchandise.
 */
function seedLedger(db: Db, householdId: string, now: number): void {
  DEMO_CATEGORIES.forEach((name, index) => rememberCategory(db, householdId, name, now - 300 * DAY_MS + index * HOUR_MS));
  createRule(db, householdId, DEMO_RULE, now - 250 * DAY_MS);

  const latest = (merchantKey: string, count: number) =>
    db
      .prepare(
        `SELECT id, amount_cents AS amountCents FROM transactions
          WHERE household_id = ? AND merchant_key = ? AND pending = 0
          ORDER BY date DESC, plaid_transaction_id DESC LIMIT ?`,
      )
      .all(householdId, merchantKey, count) as Array<{ id: string; amountCents: number }>;

  const setCategory = db.prepare('UPDATE transactions SET user_category = ? WHERE id = ?');
  for (const { id } of latest('chewy', DEMO_PETS_COUNT)) setCategory.run('Pets', id);

  const addPart = db.prepare(
    'INSERT INTO transaction_splits (transaction_id, position, household_id, category, amount_cents) VALUES (?, ?, ?, ?, ?)',
  );
  for (const { id, amountCents } of latest('costco', DEMO_SPLIT_COUNT)) {
    const food = -Math.round((-amountCents * 3) / 5);
    addPart.run(id, 0, householdId, 'FOOD_AND_DRINK', food);
    addPart.run(id, 1, householdId, 'GENERAL_MERCHANDISE', amountCents - food);
  }
}
