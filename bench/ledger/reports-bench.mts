// Reports benchmark: the demo household with ROWS transactions (100,000 by default) over five
// years (monthly bills and pay on every bank and card account, the rest everyday purchases),
// a year of balance records and three budgets. Times REQUESTS requests of the report months and
// of a month's insights, and PDF_REQUESTS builds of a month's report PDF, over HTTP against
// GET /api/health in the same run.
// Targets: insights under 50 ms at the median, a month's PDF under 1 s at the median, the months
// list under 50 ms at the median.
// REPORTS_DB (a path): build the database there once and reuse it on later runs.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { addDays, localDay } from '../../service/src/platform/days.js';
import { addMonths } from '../../service/src/planning/recurring/rules.js';
import { setBudget } from '../../service/src/planning/budgets/storage.js';
import { startService } from '../../service/test/support/helpers.js';
import { PASSWORD, buildHousehold, percentile, printTable, signIn, type Bill, type Shop } from './support.mjs';

const ROWS = Number(process.env.ROWS ?? 100_000);
const REQUESTS = Number(process.env.REQUESTS ?? 200);
const PDF_REQUESTS = Number(process.env.PDF_REQUESTS ?? 30);
const WARMUP = 5;
const YEARS = 5;

const bills: Bill[] = [
  ['Maple Street Property Mgmt', 1, -195000, 'RENT_AND_UTILITIES'],
  ['Acme Corp Payroll', 1, 285000, 'INCOME'],
  ['Acme Corp Payroll', 15, 285000, 'INCOME'],
  ['Netflix', 5, -1549, 'ENTERTAINMENT'],
  ['City Power & Light', 8, -9800, 'RENT_AND_UTILITIES'],
  ['Spotify', 17, -1199, 'ENTERTAINMENT'],
];
const shops: Shop[] = [
  ['Whole Foods Market', 3200, 16500, 'FOOD_AND_DRINK'],
  ['Blue Bottle Coffee', 450, 1150, 'FOOD_AND_DRINK'],
  ['Amazon', 899, 12999, 'GENERAL_MERCHANDISE'],
  ['Costco', 4500, 24000, 'GENERAL_MERCHANDISE'],
  ['Shell', 3200, 6800, 'TRANSPORTATION'],
  ['Uber', 900, 4200, 'TRANSPORTATION'],
];

async function buildDatabase(path: string, today: string): Promise<void> {
  const from = addDays(today, -YEARS * 365).slice(0, 7);
  await buildHousehold(path, {
    rows: ROWS,
    years: YEARS,
    seed: 'bench/reports',
    bills,
    shops,
    today,
    extra: (db, householdId) => {
      for (const [category, limitCents] of [['FOOD_AND_DRINK', 150_000], ['GENERAL_MERCHANDISE', 120_000], ['TRANSPORTATION', 40_000]] as const) {
        setBudget(db, householdId, { category, month: from, limitCents }, Date.now());
      }
    },
  });
}

async function measure(url: string, token: string | null, count: number, expectType?: string): Promise<{ p50: number; p95: number }> {
  const headers: Record<string, string> = token ? { authorization: `Bearer ${token}` } : {};
  const times: number[] = [];
  for (let i = 0; i < WARMUP + count; i++) {
    const start = performance.now();
    const res = await fetch(url, { headers });
    const body = await res.arrayBuffer();
    const elapsed = performance.now() - start;
    if (res.status !== 200) throw new Error(`${url} answered ${res.status}: ${Buffer.from(body).toString()}`);
    if (expectType && res.headers.get('content-type') !== expectType) throw new Error(`${url} answered ${res.headers.get('content-type')}`);
    if (i >= WARMUP) times.push(elapsed);
  }
  times.sort((a, b) => a - b);
  return { p50: percentile(times, 50), p95: percentile(times, 95) };
}

async function main(): Promise<void> {
  const kept = process.env.REPORTS_DB;
  const dir = kept ? null : mkdtempSync(join(tmpdir(), 'fenmor-reports-bench-'));
  const dbPath = kept ?? join(dir!, 'service.sqlite');
  try {
    const today = localDay(Date.now());
    if (kept && existsSync(kept)) {
      console.log(`database: reused from ${kept}`);
    } else {
      const built = performance.now();
      await buildDatabase(dbPath, today);
      console.log(`database: ${ROWS} transactions over ${YEARS} years built in ${((performance.now() - built) / 1000).toFixed(1)} s`);
    }

    const service = await startService({ env: { FENMOR_DB: dbPath, FENMOR_DEMO_PASSWORD: PASSWORD } });
    try {
      const token = await signIn(service.url);
      const current = today.slice(0, 7);
      const finished = addMonths(`${current}-01`, -1).slice(0, 7);
      // Stream detection runs once, on the first read that needs streams: not part of the timings.
      await fetch(`${service.url}/api/reports/monthly/${finished}/insights`, { headers: { authorization: `Bearer ${token}` } });

      const health = await measure(`${service.url}/api/health`, null, REQUESTS);
      const cases: Array<[string, number, number, string?]> = [
        ['/api/reports/months', REQUESTS, 50],
        [`/api/reports/monthly/${finished}/insights`, REQUESTS, 50],
        [`/api/reports/monthly/${current}/insights`, REQUESTS, 50],
        [`/api/reports/monthly/${finished}/pdf`, PDF_REQUESTS, 1000, 'application/pdf'],
        [`/api/reports/monthly/${current}/pdf`, PDF_REQUESTS, 1000, 'application/pdf'],
        ['/api/reports/demo/pdf', PDF_REQUESTS, 1000, 'application/pdf'],
      ];
      const rows: string[][] = [['request', 'n', 'p50 ms', 'p95 ms', 'p50 / health', 'target p50', '']];
      rows.push(['GET /api/health (baseline)', String(REQUESTS), health.p50.toFixed(2), health.p95.toFixed(2), '1.0', '', '']);
      let missed = 0;
      for (const [path, count, target, type] of cases) {
        const result = await measure(service.url + path, token, count, type);
        const met = result.p50 < target;
        if (!met) missed++;
        rows.push([
          `GET ${path}`,
          String(count),
          result.p50.toFixed(2),
          result.p95.toFixed(2),
          (result.p50 / health.p50).toFixed(1),
          `< ${String(target)} ms`,
          met ? 'met' : 'MISSED',
        ]);
      }
      console.log(`\nrequests one at a time (after ${WARMUP} unmeasured), over HTTP on 127.0.0.1\n`);
      printTable(rows);
      console.log(`\nreports targets: ${missed === 0 ? 'met by every request' : `MISSED by ${missed}`}`);
      if (missed > 0) process.exitCode = 1;
    } finally {
      await service.close();
    }
  } finally {
    if (dir) rmSync(dir, { recursive: true, force: true });
  }
}

await main();
