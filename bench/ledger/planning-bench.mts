// Planning benchmark: the demo household with ROWS transactions (100,000 by default) over five
// years, every bank and card account with its monthly bills and pay, the rest everyday purchases.
// Times stream detection over the whole history in-process, then REQUESTS requests of each
// planning read endpoint over HTTP against GET /api/health in the same run.
// Targets: detection under 500 ms, every read under 20 ms at the median.
// PLANNING_DB (a path): build the database there once and reuse it on later runs, so the
// planning part alone can be run again (`tsx bench/ledger/planning-bench.mts`).
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openDatabase } from '../../service/src/platform/db.js';
import { localDay } from '../../service/src/platform/days.js';
import { detectHouseholdStreams } from '../../service/src/planning/recurring/storage.js';
import { DEMO_HOUSEHOLD_NAME } from '../../service/src/demo/seed.js';
import { startService } from '../../service/test/support/helpers.js';
import { HOUSEHOLD_BILLS, HOUSEHOLD_SHOPS, PASSWORD, buildHousehold, percentile, printTable, signIn } from './support.mjs';

const ROWS = Number(process.env.ROWS ?? 100_000);
const REQUESTS = Number(process.env.REQUESTS ?? 200);
const DETECTIONS = 7;
const WARMUP = 10;
const YEARS = 5;
const TARGET_MS = 20;
const DETECT_TARGET_MS = 500;

function buildDatabase(path: string): Promise<string> {
  return buildHousehold(path, { rows: ROWS, years: YEARS, seed: 'bench/planning', bills: HOUSEHOLD_BILLS, shops: HOUSEHOLD_SHOPS });
}

async function measure(url: string, token: string | null): Promise<{ p50: number; p95: number }> {
  const headers: Record<string, string> = token ? { authorization: `Bearer ${token}` } : {};
  const times: number[] = [];
  for (let i = 0; i < WARMUP + REQUESTS; i++) {
    const start = performance.now();
    const res = await fetch(url, { headers });
    const body = await res.text();
    const elapsed = performance.now() - start;
    if (res.status !== 200) throw new Error(`${url} answered ${res.status}: ${body}`);
    if (i >= WARMUP) times.push(elapsed);
  }
  times.sort((a, b) => a - b);
  return { p50: percentile(times, 50), p95: percentile(times, 95) };
}

async function main(): Promise<void> {
  const kept = process.env.PLANNING_DB;
  const dir = kept ? null : mkdtempSync(join(tmpdir(), 'fenmor-planning-bench-'));
  const dbPath = kept ?? join(dir!, 'service.sqlite');
  try {
    let householdId: string;
    if (kept && existsSync(kept)) {
      const db = openDatabase(kept);
      householdId = db.prepare('SELECT id FROM households WHERE name = ?').pluck().get(DEMO_HOUSEHOLD_NAME) as string;
      const rows = db.prepare('SELECT count(*) FROM transactions WHERE household_id = ?').pluck().get(householdId) as number;
      db.close();
      console.log(`database: ${rows} transactions, reused from ${kept}`);
    } else {
      const built = performance.now();
      householdId = await buildDatabase(dbPath);
      console.log(`database: ${ROWS} transactions over ${YEARS} years built in ${((performance.now() - built) / 1000).toFixed(1)} s`);
    }

    // Baseline of the same run: one pass over the household's visible rows (their amounts summed).
    const db = openDatabase(dbPath);
    const pass = db.prepare('SELECT sum(amount_cents) FROM transactions WHERE household_id = ? AND hidden = 0');
    const detections: number[] = [];
    const passes: number[] = [];
    let streams = 0;
    for (let i = 0; i < DETECTIONS; i++) {
      let start = performance.now();
      pass.get(householdId);
      passes.push(performance.now() - start);
      start = performance.now();
      streams = detectHouseholdStreams(db, householdId, Date.now(), localDay(Date.now()));
      detections.push(performance.now() - start);
    }
    db.close();
    detections.sort((a, b) => a - b);
    passes.sort((a, b) => a - b);
    const detectP50 = percentile(detections, 50);
    const passP50 = percentile(passes, 50);
    console.log(
      `stream detection over all ${ROWS} transactions: ${streams} streams, median ${detectP50.toFixed(0)} ms of ${DETECTIONS} runs, ` +
        `${(detectP50 / passP50).toFixed(1)} × one pass over the rows (${passP50.toFixed(0)} ms) ` +
        `(target < ${DETECT_TARGET_MS} ms: ${detectP50 < DETECT_TARGET_MS ? 'met' : 'MISSED'})`,
    );

    const service = await startService({ env: { FENMOR_DB: dbPath, FENMOR_DEMO_PASSWORD: PASSWORD } });
    try {
      const token = await signIn(service.url);
      // One stream's history: the stream with the most charges.
      const list = (await (await fetch(`${service.url}/api/plaid/recurring`, { headers: { authorization: `Bearer ${token}` } })).json()) as {
        streams: Array<{ id: string; chargeCount: number }>;
      };
      const longest = list.streams.reduce((best, stream) => (stream.chargeCount > best.chargeCount ? stream : best));
      const paths = [
        '/api/plaid/recurring',
        `/api/plaid/recurring/${longest.id}`,
        '/api/plaid/forecast',
        '/api/plaid/balances/history?range=1m',
        '/api/plaid/balances/history?range=1y',
        '/api/plaid/balances/history?range=all',
        '/api/plaid/insights/cash-flow',
        '/api/plaid/insights/commitments',
        '/api/plaid/insights/pace',
        // The demo pool (a savings account and a CD), its 90-day trend and four goals.
        '/api/plaid/savings',
      ];
      const health = await measure(`${service.url}/api/health`, null);
      const rows: string[][] = [['request', 'p50 ms', 'p95 ms', 'p50 / health', `p50 < ${TARGET_MS} ms`]];
      rows.push(['GET /api/health (baseline)', health.p50.toFixed(2), health.p95.toFixed(2), '1.0', '']);
      let missed = 0;
      for (const path of paths) {
        const result = await measure(service.url + path, token);
        const met = result.p50 < TARGET_MS;
        if (!met) missed++;
        rows.push([`GET ${path}`, result.p50.toFixed(2), result.p95.toFixed(2), (result.p50 / health.p50).toFixed(1), met ? 'met' : 'MISSED']);
      }
      console.log(`\n${REQUESTS} requests per line (after ${WARMUP} unmeasured), one at a time, over HTTP on 127.0.0.1\n`);
      printTable(rows);
      console.log(`\ntarget (read p50 < ${TARGET_MS} ms): ${missed === 0 ? 'met by every request' : `MISSED by ${missed}`}`);
    } finally {
      await service.close();
    }
  } finally {
    if (dir) rmSync(dir, { recursive: true, force: true });
  }
}

await main();
