// Ledger benchmark: builds a service database whose demo household has ROWS transactions
// (100,000 by default) across its accounts, starts the service on a free 127.0.0.1 port, and times
// REQUESTS (200) requests of each ledger page request against GET /api/health in the same run;
// then the writes on that ledger (WRITES, 30, of each): a note edit, a rule applied to 1,000
// transactions, a sync that adds about 500 transactions; and the first-start seed.
// Targets (median): searches of one or two characters under 150 ms, every other read under 20 ms;
// a note edit under 10 ms, the rule under 200 ms, the sync under 500 ms, the seed under 1 s.
// Exits with status 1 when a line misses its target (after printing every line).
// KEEP_DB names a database file to keep; when it exists already (a kept database of an earlier
// run, ROWS as then), it is used again instead of being built.
import type { ChildProcess } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openDatabase } from '../../service/src/platform/db.js';
import { addDays, localDay } from '../../service/src/platform/days.js';
import { DEMO_HOUSEHOLD_NAME, seedDemoData } from '../../service/src/demo/seed.js';
import { applyRules } from '../../service/src/money/categories/merchant-rules.js';
import { merchantKeyOf, seededRandom, generateTransactions, type Random } from '../../service/src/demo/transaction-generator.js';
import { PASSWORD, percentile, printTable, signIn, startService, stopService } from './support.mjs';

const ROWS = Number(process.env.ROWS ?? 100_000);
const REQUESTS = Number(process.env.REQUESTS ?? 200);
const WRITES = Number(process.env.WRITES ?? 30);
const WARMUP = 10;
const YEARS = 5;
const TARGET_MS = 20;
/** Searches too short for the trigram index compare every text; the client waits for typing to pause. */
const SHORT_SEARCH_TARGET_MS = 150;
/** The budgets answer of one month. */
const BUDGETS_TARGET_MS = 20;
/** Transactions the timed rule applies to. */
const RULE_ROWS = 1000;
/** Transactions the timed sync adds (about). */
const SYNC_ROWS = 500;


// ---- Building the database -------------------------------------------------------------------

interface Kind {
  weight: number;
  merchant: string | null;
  descriptor: string;
  detailed: string | null;
  /** Signed amount range in cents. */
  min: number;
  max: number;
  store?: boolean;
}

const kinds: Kind[] = [
  ...[
    ['Whole Foods Market', 'WHOLEFDS MKT', 'FOOD_AND_DRINK_GROCERIES', 3200, 16500],
    ["Trader Joe's", 'TRADER JOE S', 'FOOD_AND_DRINK_GROCERIES', 2800, 11000],
    ['Safeway', 'SAFEWAY STORE', 'FOOD_AND_DRINK_GROCERIES', 2500, 14000],
    ['Blue Bottle Coffee', 'BLUE BOTTLE COFFEE', 'FOOD_AND_DRINK_COFFEE', 450, 1150],
    ['Starbucks', 'STARBUCKS STORE', 'FOOD_AND_DRINK_COFFEE', 425, 895],
    ['Chipotle', 'CHIPOTLE ONLINE', 'FOOD_AND_DRINK_FAST_FOOD', 1100, 2900],
    ['Sweetgreen', 'SWEETGREEN', 'FOOD_AND_DRINK_RESTAURANT', 1300, 2600],
    ['DoorDash', 'DOORDASH', 'FOOD_AND_DRINK_RESTAURANT', 2200, 5600],
    ['Amazon', 'AMAZON MKTPL', 'GENERAL_MERCHANDISE_ONLINE_MARKETPLACES', 899, 12999],
    ['Target', 'TARGET', 'GENERAL_MERCHANDISE_SUPERSTORES', 1500, 9800],
    ['Costco', 'COSTCO WHSE', 'GENERAL_MERCHANDISE_SUPERSTORES', 4500, 24000],
    ['Chewy', 'CHEWY.COM', 'GENERAL_MERCHANDISE_PET_SUPPLIES', 3800, 8900],
    ['The Home Depot', 'THE HOME DEPOT', 'HOME_IMPROVEMENT_HARDWARE', 1200, 18500],
    ['CVS Pharmacy', 'CVS/PHARMACY', 'MEDICAL_PHARMACIES_AND_SUPPLEMENTS', 600, 4800],
    ['Shell', 'SHELL OIL', 'TRANSPORTATION_GAS', 3200, 6800],
    ['Uber', 'UBER TRIP', 'TRANSPORTATION_TAXIS_AND_RIDE_SHARES', 900, 4200],
    ['Delta Air Lines', 'DELTA AIR', 'TRAVEL_FLIGHTS', 18900, 56000],
  ].map(([merchant, descriptor, detailed, min, max]) => ({
    weight: 4,
    merchant: merchant as string,
    descriptor: descriptor as string,
    detailed: detailed as string,
    min: -(max as number),
    max: -(min as number),
    store: true,
  })),
  { weight: 2, merchant: 'Netflix', descriptor: 'NETFLIX.COM', detailed: 'ENTERTAINMENT_TV_AND_MOVIES', min: -1549, max: -1549 },
  { weight: 2, merchant: 'Spotify', descriptor: 'SPOTIFY USA', detailed: 'ENTERTAINMENT_MUSIC_AND_AUDIO', min: -1199, max: -1199 },
  { weight: 2, merchant: 'City Power & Light', descriptor: 'CITY POWER LIGHT AUTOPAY', detailed: 'RENT_AND_UTILITIES_GAS_AND_ELECTRICITY', min: -14800, max: -6200 },
  { weight: 2, merchant: 'Maple Street Property Mgmt', descriptor: 'MAPLE STREET PROPERTY MGMT', detailed: 'RENT_AND_UTILITIES_RENT', min: -195000, max: -195000 },
  { weight: 3, merchant: 'Acme Corp Payroll', descriptor: 'ACME CORP PAYROLL PPD', detailed: 'INCOME_WAGES', min: 285000, max: 285000 },
  { weight: 2, merchant: null, descriptor: 'Online Transfer to Savings', detailed: 'TRANSFER_OUT_ACCOUNT_TRANSFER', min: -50000, max: -10000 },
  { weight: 2, merchant: null, descriptor: 'Online Transfer from Checking', detailed: 'TRANSFER_IN_ACCOUNT_TRANSFER', min: 10000, max: 50000 },
  { weight: 2, merchant: null, descriptor: 'CREDIT CARD AUTOPAY', detailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', min: -110000, max: -35000 },
  { weight: 1, merchant: null, descriptor: 'MORTGAGE PAYMENT', detailed: 'LOAN_PAYMENTS_MORTGAGE_PAYMENT', min: -240000, max: -240000 },
  { weight: 2, merchant: 'Venmo', descriptor: 'VENMO PAYMENT', detailed: null, min: -6500, max: 4500 },
];
const totalWeight = kinds.reduce((sum, kind) => sum + kind.weight, 0);

function pickKind(random: Random): Kind {
  let roll = random() * totalWeight;
  for (const kind of kinds) {
    roll -= kind.weight;
    if (roll < 0) return kind;
  }
  return kinds[kinds.length - 1]!;
}

const between = (random: Random, min: number, max: number) => min + Math.floor(random() * (max - min + 1));
const primaryOf = (detailed: string) =>
  ['TRANSFER_IN', 'TRANSFER_OUT', 'LOAN_PAYMENTS', 'FOOD_AND_DRINK', 'GENERAL_MERCHANDISE', 'HOME_IMPROVEMENT', 'RENT_AND_UTILITIES'].find(
    (primary) => detailed.startsWith(`${primary}_`),
  ) ?? detailed.split('_')[0]!;

/** The demo household of a built database and the accounts its transactions are on. */
function benchHousehold(db: ReturnType<typeof openDatabase>): { householdId: string; checkingId: string; accounts: Array<{ id: string; name: string }> } {
  const householdId = db.prepare('SELECT id FROM households WHERE name = ?').pluck().get(DEMO_HOUSEHOLD_NAME) as string;
  const accounts = db
    .prepare(`SELECT id, name FROM accounts WHERE household_id = ? AND (item_id IS NOT NULL OR balance_mode = 'LEDGER') ORDER BY created_at`)
    .all(householdId) as Array<{ id: string; name: string }>;
  const checkingId = accounts.find((account) => account.name === 'Everyday Checking')!.id;
  return { householdId, checkingId, accounts };
}

/** A database kept by an earlier run: its household, with the rule that run's last write left removed. */
function reuseDatabase(path: string): { householdId: string; checkingId: string } {
  const db = openDatabase(path);
  const { householdId, checkingId } = benchHousehold(db);
  db.prepare("DELETE FROM rules WHERE household_id = ? AND merchant_key = 'corner-bakery'").run(householdId);
  db.prepare("UPDATE transactions SET rule_category = NULL WHERE household_id = ? AND merchant_key = 'corner-bakery'").run(householdId);
  db.close();
  return { householdId, checkingId };
}

/** The demo household (its users, accounts, categories and rule) with ROWS generated transactions instead of its own. */
async function buildDatabase(path: string): Promise<{ householdId: string; checkingId: string }> {
  const db = openDatabase(path);
  await seedDemoData(db, { password: PASSWORD, totpSecret: 'JBSWY3DPEHPK3PXP', backupCodes: [], inviteCode: 'BENCH-CODE' });
  const { householdId, checkingId, accounts } = benchHousehold(db);

  const random = seededRandom('bench/ledger');
  const today = localDay(Date.now());
  const days = YEARS * 365;
  const at = new Date().toISOString();
  const insert = db.prepare(
    `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key,
                               plaid_category, plaid_category_detailed, user_category, pending, hidden, note, created_at)
     VALUES (?, ?, ?, 'PLAID', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  const addPart = db.prepare(
    'INSERT INTO transaction_splits (transaction_id, position, household_id, category, amount_cents) VALUES (?, ?, ?, ?, ?)',
  );
  db.transaction(() => {
    db.prepare('DELETE FROM transactions WHERE household_id = ?').run(householdId);
    for (let i = 0; i < ROWS; i++) {
      const kind = pickKind(random);
      const date = addDays(today, -Math.floor((i * days) / ROWS));
      const amount = between(random, kind.min, kind.max) || -100;
      const id = randomUUID();
      const roll = random();
      const note = roll < 0.02 ? `Reimbursed by work, claim ${between(random, 1000, 9999)}` : null;
      const userCategory = roll > 0.985 ? (kind.merchant === 'Chewy' ? 'Pets' : 'Home Projects') : null;
      insert.run(
        id,
        householdId,
        accounts[Math.floor(random() * accounts.length)]!.id,
        date,
        amount,
        kind.store ? `${kind.descriptor} #${between(random, 100, 9999)}` : kind.descriptor,
        kind.merchant,
        kind.merchant === null ? null : merchantKeyOf(kind.merchant),
        kind.detailed === null ? null : primaryOf(kind.detailed),
        kind.detailed,
        userCategory,
        i < 30 ? 1 : 0,
        random() < 0.01 ? 1 : 0,
        note,
        at,
      );
      // A few purchases split between food and merchandise, one in ten with a part left uncategorised.
      if (kind.merchant === 'Costco' && random() < 0.2) {
        const food = -Math.round((-amount * 3) / 5);
        addPart.run(id, 0, householdId, 'FOOD_AND_DRINK', food);
        addPart.run(id, 1, householdId, random() < 0.1 ? null : 'GENERAL_MERCHANDISE', amount - food);
      }
    }
    // The merchant the timed rule routes: RULE_ROWS purchases of their own.
    db.prepare(
      `UPDATE transactions SET merchant_name = 'Corner Bakery', merchant_key = 'corner-bakery'
        WHERE rowid IN (SELECT rowid FROM transactions WHERE household_id = ? AND merchant_key = 'sweetgreen' AND hidden = 0
                         AND user_category IS NULL AND split_count = 0 LIMIT ?)`,
    ).run(householdId, RULE_ROWS);
    applyRules(db, householdId);
  })();
  db.pragma('optimize');
  db.close();
  return { householdId, checkingId };
}

// ---- Measuring --------------------------------------------------------------------------------

async function measure(url: string, token: string | null): Promise<{ p50: number; p95: number; total: number | null }> {
  const headers: Record<string, string> = token ? { authorization: `Bearer ${token}` } : {};
  let total: number | null = null;
  const times: number[] = [];
  for (let i = 0; i < WARMUP + REQUESTS; i++) {
    const start = performance.now();
    const res = await fetch(url, { headers });
    const body = await res.text();
    const elapsed = performance.now() - start;
    if (res.status !== 200) throw new Error(`${url} answered ${res.status}: ${body}`);
    if (i === 0) total = (JSON.parse(body) as { total?: number }).total ?? null;
    if (i >= WARMUP) times.push(elapsed);
  }
  times.sort((a, b) => a - b);
  return { p50: percentile(times, 50), p95: percentile(times, 95), total };
}

/** Median and 95th percentile of `runs` timed calls of `run` (after `prepare`, untimed, before each). */
async function timeWrites(
  runs: number,
  run: (i: number) => Promise<void>,
  prepare: (i: number) => void | Promise<void> = () => {},
): Promise<{ p50: number; p95: number }> {
  const times: number[] = [];
  for (let i = 0; i < runs + 2; i++) {
    await prepare(i);
    const start = performance.now();
    await run(i);
    if (i >= 2) times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { p50: percentile(times, 50), p95: percentile(times, 95) };
}

async function call(url: string, token: string, method: string, body?: unknown): Promise<unknown> {
  const res = await fetch(url, {
    method,
    headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (res.status !== 200) throw new Error(`${method} ${url} answered ${res.status}: ${text}`);
  return JSON.parse(text) as unknown;
}

/** The first-start seed (accounts with password hashing, the demo household and its money) on a fresh database. */
async function timeSeed(runs: number): Promise<{ p50: number; p95: number }> {
  return timeWrites(runs, async () => {
    const db = openDatabase(':memory:');
    await seedDemoData(db, { password: PASSWORD, totpSecret: 'JBSWY3DPEHPK3PXP', backupCodes: [], inviteCode: 'BENCH-CODE' });
    db.close();
  });
}

async function main(): Promise<void> {
  const dir = process.env.KEEP_DB ? null : mkdtempSync(join(tmpdir(), 'fenmor-ledger-bench-'));
  const dbPath = process.env.KEEP_DB ?? join(dir!, 'service.sqlite');
  let child: ChildProcess | null = null;
  try {
    const built = performance.now();
    const reused = existsSync(dbPath);
    const { householdId, checkingId } = reused ? reuseDatabase(dbPath) : await buildDatabase(dbPath);
    console.log(
      reused
        ? `database: reused ${dbPath}`
        : `database: ${ROWS} transactions over ${YEARS} years built in ${((performance.now() - built) / 1000).toFixed(1)} s`,
    );

    const service = await startService(dbPath);
    child = service.child;
    const token = await signIn(service.url);

    const today = localDay(Date.now());
    const cases: Array<[string, string, number?]> = [
      ['no filter = all time (summary of every row)', ''],
      ['search "coffee"', 'search=coffee'],
      ['search "co" (too short for the trigram index)', 'search=co', SHORT_SEARCH_TARGET_MS],
      ['search "c"', 'search=c', SHORT_SEARCH_TARGET_MS],
      ['search "zq" (no match: every text compared)', 'search=zq', SHORT_SEARCH_TARGET_MS],
      ['search "ét" (folded beyond ASCII)', `search=${encodeURIComponent('ét')}`, SHORT_SEARCH_TARGET_MS],
      ['search "co" in the last 30 days', `search=co&from=${addDays(today, -29)}&to=${today}`, SHORT_SEARCH_TARGET_MS],
      ['category FOOD_AND_DRINK', 'category=FOOD_AND_DRINK'],
      ['category Pets (household, rare)', 'category=Pets'],
      ['accountId Everyday Checking', `accountId=${checkingId}`],
      ['from/to: last 30 days', `from=${addDays(today, -29)}&to=${today}`],
      ['uncategorized', 'uncategorized=true'],
      ['sort date_asc', 'sort=date_asc'],
      ['page 50', 'page=50'],
    ];

    const health = await measure(`${service.url}/api/health`, null);
    const rows: string[][] = [['request', 'total', 'p50 ms', 'p95 ms', 'p50 / health', 'target p50']];
    rows.push(['GET /api/health (baseline)', '-', health.p50.toFixed(2), health.p95.toFixed(2), '1.0', '']);
    let missed = 0;
    const line = (label: string, total: string, result: { p50: number; p95: number }, target: number) => {
      const met = result.p50 < target;
      if (!met) missed++;
      rows.push([
        label,
        total,
        result.p50.toFixed(2),
        result.p95.toFixed(2),
        (result.p50 / health.p50).toFixed(1),
        `< ${target} ms ${met ? 'met' : 'MISSED'}`,
      ]);
    };
    for (const [label, query, target] of cases) {
      const result = await measure(`${service.url}/api/plaid/transactions${query ? `?${query}` : ''}`, token);
      line(label, String(result.total), result, target ?? TARGET_MS);
    }
    const review = await measure(`${service.url}/api/plaid/transactions/pairs/review`, token);
    line('transfer review (GET .../pairs/review)', '-', review, TARGET_MS);
    const debts = await measure(`${service.url}/api/plaid/debts`, token);
    line('debts and payoff plan (GET /api/plaid/debts)', '-', debts, TARGET_MS);

    // The budgets of a month: a few limits set a year back, so that both months have cards.
    const month = today.slice(0, 7);
    const yearBack = `${String(Number(month.slice(0, 4)) - 1)}${month.slice(4)}`;
    for (const category of ['FOOD_AND_DRINK', 'GENERAL_MERCHANDISE', 'TRANSPORTATION', 'Pets']) {
      await call(`${service.url}/api/plaid/budgets`, token, 'PUT', { category, month: yearBack, limitCents: 50_000 });
    }
    for (const [label, which] of [
      ['budgets, this month (GET /api/plaid/budgets)', month],
      ['budgets, last month', addDays(`${month}-01`, -1).slice(0, 7)],
    ] as const) {
      const budgets = await measure(`${service.url}/api/plaid/budgets?month=${which}`, token);
      line(label, '-', budgets, BUDGETS_TARGET_MS);
    }

    // A manual account's value history, as its panel reads it.
    const groups = (await call(`${service.url}/api/plaid/manual/accounts`, token, 'GET')) as Array<{
      accounts: Array<{ id: string; balanceMode: string }>;
    }>;
    const valued = groups.flatMap((group) => group.accounts).find((account) => account.balanceMode === 'VALUATION');
    if (!valued) throw new Error('The demo household has no valued manual account.');
    const values = await measure(`${service.url}/api/plaid/manual/accounts/${valued.id}/values`, token);
    line('manual account values (GET .../manual/accounts/<id>/values)', '-', values, TARGET_MS);

    // The tour state, asked once by every signed-in frame; it does not read the ledger.
    const tour = await measure(`${service.url}/api/profile/tour`, token);
    line('tour state (GET /api/profile/tour)', '-', tour, TARGET_MS);

    // ---- Writes on the same ledger ----
    rows.push(['writes', '', '', '', '', '']);
    const db = openDatabase(dbPath);
    const noteIds = db
      .prepare('SELECT id FROM transactions WHERE household_id = ? AND hidden = 0 ORDER BY date DESC LIMIT 50')
      .pluck()
      .all(householdId) as string[];
    const note = await timeWrites(WRITES, async (i) => {
      await call(`${service.url}/api/plaid/transactions/${noteIds[i % noteIds.length]}`, token, 'PATCH', { note: `Checked against receipt ${i}` });
    });
    line('note edit (PATCH one transaction)', '1', note, 10);

    let ruleId = '';
    const rule = await timeWrites(
      WRITES,
      async () => {
        const created = (await call(`${service.url}/api/plaid/rules`, token, 'POST', {
          merchantKey: 'corner-bakery',
          label: 'Corner Bakery',
          category: 'Home Projects',
        })) as { id: string; matchCount: number };
        if (created.matchCount !== RULE_ROWS) throw new Error(`The rule categorised ${created.matchCount} transactions.`);
        ruleId = created.id;
      },
      async (i) => {
        if (i > 0) await call(`${service.url}/api/plaid/rules/${ruleId}`, token, 'DELETE');
      },
    );
    line(`rule applied to ${RULE_ROWS} transactions (POST rule)`, String(RULE_ROWS), rule, 200);

    // A sync of First Platypus Bank last synced on the day from which its accounts' own activity
    // comes to about SYNC_ROWS transactions; what each sync added is removed again before the next.
    const item = db
      .prepare("SELECT id FROM plaid_items WHERE household_id = ? AND institution_name = 'First Platypus Bank'")
      .pluck()
      .get(householdId) as string;
    const itemAccounts = db.prepare('SELECT * FROM accounts WHERE item_id = ?').all(item) as Array<{
      id: string;
      type: string;
      subtype: string | null;
      current_cents: number | null;
      interest_rate_bps: number | null;
      generator_seed: string | null;
    }>;
    let since = today;
    for (let generated = 0; generated < SYNC_ROWS; ) {
      since = addDays(since, -1);
      for (const account of itemAccounts) {
        const profile = { type: account.type, subtype: account.subtype, currentCents: account.current_cents, interestRateBps: account.interest_rate_bps };
        generated += generateTransactions(profile, { seed: account.generator_seed ?? account.id, from: since, to: since, today }).length;
      }
    }
    const lastSync = new Date(`${addDays(since, -1)}T12:00:00`).toISOString();
    const countSynced = db.prepare(
      `SELECT COUNT(*) FROM transactions WHERE account_id IN (SELECT id FROM accounts WHERE item_id = ?) AND plaid_transaction_id IS NOT NULL`,
    );
    const added: number[] = [];
    const sync = await timeWrites(
      WRITES,
      async () => {
        await call(`${service.url}/api/plaid/items/${item}/sync`, token, 'POST');
        added.push(countSynced.pluck().get(item) as number);
      },
      () => {
        db.prepare(
          `DELETE FROM transactions WHERE account_id IN (SELECT id FROM accounts WHERE item_id = ?) AND plaid_transaction_id IS NOT NULL`,
        ).run(item);
        db.prepare('UPDATE plaid_items SET last_synced_at = ? WHERE id = ?').run(lastSync, item);
      },
    );
    db.close();
    added.sort((a, b) => a - b);
    line(`sync adding ${added[0]}-${added.at(-1)} transactions (POST sync)`, String(added[Math.floor(added.length / 2)]), sync, 500);

    const seed = await timeSeed(Math.min(WRITES, 10));
    line('first-start seed (demo household, in-process)', '-', seed, 1000);

    console.log(
      `\n${REQUESTS} requests per read line (after ${WARMUP} unmeasured), ${WRITES} per write line (after 2), one at a time, over HTTP on 127.0.0.1\n`,
    );
    printTable(rows);
    console.log(`\ntargets: ${missed === 0 ? 'met by every line' : `MISSED by ${missed}`}`);
    if (missed > 0) process.exitCode = 1;
  } finally {
    if (child) await stopService(child);
    if (dir) rmSync(dir, { recursive: true, force: true });
  }
}

await main();
