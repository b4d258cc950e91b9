// Export and bulk-change benchmark of the ledger: the demo household with ROWS transactions
// (100,000 by default) over five years, the service as a child process on a free 127.0.0.1 port.
// - The CSV and JSON exports of the whole ledger and of its last year, read to the end as a client
//   would, RUNS times: the median time, and the service's peak resident memory growth during the
//   export (its peak is reset before each request through /proc/<pid>/clear_refs), beside one
//   ledger page (the baseline request of the same run). Streaming shows as memory that does not
//   grow with the file: the extra peak memory of the whole ledger's export over the last year's,
//   per extra byte of file, stays near 0 (holding the file would make it 1 or more).
// - A bulk category change of 1,000 transactions, WRITES times, against a note edit.
// Targets: the CSV export under 2 s; memory per extra byte of file under 0.25 for both formats;
// the bulk change under 200 ms at the median.
// Exits with status 1 when a line misses its target (after printing every line).
// DETAIL_DB (a path): build the database there once and use it again on later runs.
import type { ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { addDays, localDay } from '../../service/src/platform/days.js';
import { buildHousehold, measured, printTable, signIn, startService, stopService, type Shop } from './support.mjs';

const ROWS = Number(process.env.ROWS ?? 100_000);
const RUNS = Number(process.env.RUNS ?? 5);
const WRITES = Number(process.env.WRITES ?? 30);
const YEARS = 5;
const EXPORT_TARGET_MS = 2000;
/** Largest memory growth of an export, as a share of the file's size. */
const EXPORT_MEMORY_SHARE = 0.25;
const BULK_TARGET_MS = 200;
const BULK_ROWS = 1000;

// Merchant names with what a CSV writer has to take care of: commas, quotes, formula starts.
const shops: Shop[] = [
  ['Whole Foods Market', 3200, 16500, 'FOOD_AND_DRINK'],
  ['Smith, Jones & Co', 1500, 9800, 'GENERAL_MERCHANDISE'],
  ['The "Best" Bakery', 450, 2150, 'FOOD_AND_DRINK'],
  ['=Fancy Formula Shop', 899, 12999, 'GENERAL_MERCHANDISE'],
  ['Shell', 3200, 6800, 'TRANSPORTATION'],
  ['@Home Depot', 1200, 24000, 'HOME_IMPROVEMENT'],
];

async function buildDatabase(path: string): Promise<void> {
  await buildHousehold(path, { rows: ROWS, years: YEARS, seed: 'bench/detail', shops });
}

/** Reads the whole answer a chunk at a time, keeping none of it; answers its size. */
async function drain(url: string, headers: Record<string, string>): Promise<number> {
  const response = await fetch(url, { headers });
  if (!response.ok || !response.body) throw new Error(`${url} answered ${response.status}`);
  let bytes = 0;
  for await (const chunk of response.body) bytes += (chunk as Uint8Array).byteLength;
  return bytes;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)]!;
const mb = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

async function main(): Promise<void> {
  const kept = process.env.DETAIL_DB;
  const dir = kept ? null : mkdtempSync(join(tmpdir(), 'fenmor-detail-bench-'));
  const dbPath = kept ?? join(dir!, 'service.sqlite');
  let child: ChildProcess | null = null;
  let missed = 0;
  try {
    if (kept && existsSync(kept)) {
      console.log(`database: reused ${kept}`);
    } else {
      const built = performance.now();
      await buildDatabase(dbPath);
      console.log(`database: ${ROWS} transactions over ${YEARS} years built in ${((performance.now() - built) / 1000).toFixed(1)} s`);
    }
    const service = await startService(dbPath);
    child = service.child;
    const pid = child.pid!;
    const token = await signIn(service.url);
    const auth = { authorization: `Bearer ${token}` };

    // Warm up the statement caches and the page cache.
    await drain(`${service.url}/api/plaid/transactions`, auth);
    await drain(`${service.url}/api/reports/transactions/export?format=csv`, auth);

    // The memory an export holds must not grow with the file: the whole ledger's export may hold at
    // most EXPORT_MEMORY_SHARE of a byte more per byte of file than the export of its last year.
    const lastYear = `from=${addDays(localDay(Date.now()), -364)}`;
    const cases: Array<[string, string]> = [
      ['GET /api/plaid/transactions (one page, baseline)', '/api/plaid/transactions'],
      ['GET …/export?format=csv (last year)', `/api/reports/transactions/export?${lastYear}&format=csv`],
      ['GET …/export?format=csv (whole ledger)', '/api/reports/transactions/export?format=csv'],
      ['GET …/export?format=json (last year)', `/api/reports/transactions/export?${lastYear}&format=json`],
      ['GET …/export?format=json (whole ledger)', '/api/reports/transactions/export?format=json'],
    ];
    const table: string[][] = [['request', 'median ms', 'service cpu ms', 'size', 'peak memory growth', 'target']];
    let part = { bytes: 0, growth: 0 };
    for (const [label, path] of cases) {
      const runs = [];
      for (let i = 0; i < RUNS; i++) runs.push(await measured(pid, () => drain(service.url + path, auth)));
      const ms = median(runs.map((run) => run.ms));
      const growth = median(runs.map((run) => run.growth));
      const bytes = runs[0]!.value;
      let target = '';
      if (label.includes('last year')) {
        part = { bytes, growth };
      } else if (label.includes('whole')) {
        // Extra memory per extra byte of file, from the last year's export to the whole ledger's.
        const slope = (growth - part.growth) / (bytes - part.bytes);
        const flat = slope < EXPORT_MEMORY_SHARE;
        const fast = !path.includes('format=csv') || ms < EXPORT_TARGET_MS;
        if (!flat || !fast) missed++;
        target =
          `memory ${slope.toFixed(2)} byte per byte of file (< ${EXPORT_MEMORY_SHARE}): ${flat ? 'met' : 'MISSED'}` +
          (path.includes('format=csv') ? `; < ${EXPORT_TARGET_MS} ms: ${fast ? 'met' : 'MISSED'}` : '');
      }
      table.push([label, ms.toFixed(0), median(runs.map((run) => run.cpu)).toFixed(0), mb(bytes), mb(growth), target]);
    }

    // Writes: a note edit (baseline) and a bulk category change of 1,000 transactions.
    const page = (await (await fetch(`${service.url}/api/reports/transactions/export?format=json&sort=date_desc`, { headers: auth })).json()) as Array<{
      id: string;
    }>;
    const ids = page.slice(0, BULK_ROWS).map((row) => row.id);
    const write = (method: string, path: string, body: unknown) =>
      measured(pid, async () => {
        const response = await fetch(service.url + path, { method, headers: { ...auth, 'content-type': 'application/json' }, body: JSON.stringify(body) });
        const text = await response.text();
        if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${text}`);
        return text.length;
      });
    const notes: Array<{ ms: number; cpu: number }> = [];
    const bulks: Array<{ ms: number; cpu: number }> = [];
    for (let i = 0; i < WRITES; i++) {
      notes.push(await write('PATCH', `/api/plaid/transactions/${ids[0]}`, { note: `Bench note ${i}` }));
      bulks.push(await write('PATCH', '/api/plaid/transactions/bulk', { ids, userCategory: i % 2 === 0 ? 'Bench A' : 'Bench B' }));
    }
    const note = median(notes.map((run) => run.ms));
    const bulk = median(bulks.map((run) => run.ms));
    const bulkMet = bulk < BULK_TARGET_MS;
    if (!bulkMet) missed++;
    table.push(['PATCH …/transactions/<id> (a note, baseline)', note.toFixed(1), median(notes.map((run) => run.cpu)).toFixed(0), '', '', '']);
    table.push([
      `PATCH …/transactions/bulk (${BULK_ROWS} transactions)`,
      bulk.toFixed(1),
      median(bulks.map((run) => run.cpu)).toFixed(0),
      '',
      '',
      `< ${BULK_TARGET_MS} ms: ${bulkMet ? 'met' : 'MISSED'} (${(bulk / note).toFixed(1)} × a note)`,
    ]);

    console.log(`\n${RUNS} runs per export line, ${WRITES} per write line, one at a time, over HTTP on 127.0.0.1\n`);
    printTable(table, [0, 5]);
    console.log(`\ntargets: ${missed === 0 ? 'met' : `MISSED by ${missed} line(s)`} (load average ${loadavg().map((n) => n.toFixed(1)).join(' ')} on ${cpus().length} cores)`);
  } finally {
    if (child) await stopService(child);
    if (dir) rmSync(dir, { recursive: true, force: true });
  }
  process.exit(missed === 0 ? 0 : 1);
}

await main();
