// Import benchmark: a bank file of IMPORT_ROWS rows (50,000 by default) imported as CSV into a
// manual cash account that already holds ROWS transactions (100,000 by default), the service as a
// child process on a free 127.0.0.1 port. Each run previews the file, imports it, and undoes the
// import so the next run starts from the same account; the import itself is timed beside one
// ledger page (the baseline request of the same run), with the service's peak resident memory
// growth during it (its peak is reset before each request through /proc/<pid>/clear_refs) and its
// processor time, which a loaded machine stretches less than the wall time.
// Targets: the import under 2 s at the median (p50), and its memory growth under 50 MB.
// Exits with status 1 when a line misses its target (after printing every line).
import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { addDays, localDay } from '../../service/src/platform/days.js';
import { buildHousehold, measured, percentile, printTable, signIn, startService, stopService } from './support.mjs';

const ROWS = Number(process.env.ROWS ?? 100_000);
const IMPORT_ROWS = Number(process.env.IMPORT_ROWS ?? 50_000);
const RUNS = Number(process.env.RUNS ?? 5);
const TARGET_MS = 2000;
const MEMORY_TARGET = 50 * 1024 * 1024;

const SHOPS = ['Corner Grocer', 'Blue Heron Coffee', 'City Parking', 'Smith, Jones & Co', '"Quoted" Deli', 'Hardware Barn'];

/** A bank's CSV of `rows` purchases and pay over the last two years, with quoted names and US amounts. */
function bankCsv(rows: number): string {
  const today = localDay(Date.now());
  const lines = ['Date,Description,Amount'];
  for (let i = 0; i < rows; i++) {
    const date = addDays(today, -(i % 730));
    const [year, month, day] = date.split('-');
    const shop = SHOPS[i % SHOPS.length]!;
    const cents = i % 97 === 0 ? 250_000 : -((i * 7919) % 20_000) - 100;
    const amount = (Math.abs(cents) / 100).toLocaleString('en-US', { minimumFractionDigits: 2 });
    lines.push(`${month}/${day}/${year},"${shop.replace(/"/g, '""')} #${i % 50}",${cents < 0 ? `(${amount})` : `"${amount}"`}`);
  }
  return `${lines.join('\r\n')}\r\n`;
}

const median = (values: number[]) => percentile([...values].sort((a, b) => a - b), 50);
const mb = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

async function main(): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-import-bench-'));
  const dbPath = join(dir, 'service.sqlite');
  let child: Awaited<ReturnType<typeof startService>>['child'] | null = null;
  let missed = 0;
  try {
    let accountId = '';
    const built = performance.now();
    await buildHousehold(dbPath, {
      rows: 0,
      years: 5,
      seed: 'bench/import',
      shops: [['Corner Grocer', 100, 2000, 'FOOD_AND_DRINK']],
      extra(db, householdId) {
        // The account being imported into, with ROWS transactions from earlier imports.
        accountId = randomUUID();
        const at = new Date().toISOString();
        db.prepare(
          `INSERT INTO accounts (id, household_id, name, type, manual_kind, balance_mode, opening_balance_cents, current_cents, created_at)
           VALUES (?, ?, 'Imported checking', 'depository', 'CASH', 'LEDGER', 0, 0, ?)`,
        ).run(accountId, householdId, at);
        const insert = db.prepare(
          `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key, import_key, created_at)
           VALUES (?, ?, ?, 'MANUAL', ?, ?, ?, ?, ?, ?, ?)`,
        );
        const today = localDay(Date.now());
        for (let i = 0; i < ROWS; i++) {
          const shop = SHOPS[i % SHOPS.length]!;
          insert.run(randomUUID(), householdId, accountId, addDays(today, -(i % 1825)), -((i * 31) % 9000) - 100, shop, shop, shop.toLowerCase(), `fitid:old-${i}`, at);
        }
      },
    });
    console.log(`database: ${ROWS} transactions in one manual account built in ${((performance.now() - built) / 1000).toFixed(1)} s`);
    const csv = bankCsv(IMPORT_ROWS);
    const body = JSON.stringify({
      fileName: 'bank.csv',
      content: Buffer.from(csv).toString('base64'),
      mapping: { delimiter: ',', header: true, dateOrder: 'MDY', date: 0, description: 1, amount: 2, debit: null, credit: null, category: null, note: null },
    });

    const service = await startService(dbPath);
    child = service.child;
    const pid = child.pid!;
    const token = await signIn(service.url);
    const headers = { authorization: `Bearer ${token}`, 'content-type': 'application/json' };
    const call = async (method: string, path: string, payload?: string) => {
      const response = await fetch(service.url + path, { method, headers: payload ? headers : { authorization: headers.authorization }, body: payload });
      const text = await response.text();
      if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${text}`);
      return JSON.parse(text) as Record<string, number>;
    };
    const base = `/api/plaid/manual/accounts/${accountId}/import`;

    await call('GET', `/api/plaid/transactions?accountId=${accountId}`);
    const pages: number[] = [];
    const previews: Array<{ ms: number; cpu: number; growth: number }> = [];
    const imports: Array<{ ms: number; cpu: number; growth: number }> = [];
    for (let i = 0; i < RUNS; i++) {
      pages.push((await measured(pid, () => call('GET', `/api/plaid/transactions?accountId=${accountId}`))).ms);
      previews.push(await measured(pid, () => call('POST', `${base}/preview`, body)));
      const run = await measured(pid, () => call('POST', base, body));
      if (run.value.addedCount !== IMPORT_ROWS) throw new Error(`The import added ${run.value.addedCount} rows, not ${IMPORT_ROWS}.`);
      imports.push(run);
      await call('DELETE', `${base}/last`);
    }
    const page = median(pages);
    const importMs = median(imports.map((run) => run.ms));
    const growth = median(imports.map((run) => run.growth));
    const fast = importMs < TARGET_MS;
    const small = growth < MEMORY_TARGET;
    if (!fast || !small) missed++;
    const table = [
      ['request', 'p50 ms', 'service cpu ms', 'peak memory growth', 'target'],
      [`GET /api/plaid/transactions?accountId=… (one page, baseline)`, page.toFixed(1), '', '', ''],
      [
        `POST …/import/preview (${IMPORT_ROWS} rows, ${mb(csv.length)} CSV)`,
        median(previews.map((run) => run.ms)).toFixed(0),
        median(previews.map((run) => run.cpu)).toFixed(0),
        mb(median(previews.map((run) => run.growth))),
        '',
      ],
      [
        `POST …/import (${IMPORT_ROWS} rows into ${ROWS})`,
        importMs.toFixed(0),
        median(imports.map((run) => run.cpu)).toFixed(0),
        mb(growth),
        `< ${TARGET_MS} ms: ${fast ? 'met' : 'MISSED'} (${(importMs / page).toFixed(0)} × a page); < ${mb(MEMORY_TARGET)}: ${small ? 'met' : 'MISSED'}`,
      ],
    ];
    console.log(`\n${RUNS} runs per line, one at a time, over HTTP on 127.0.0.1\n`);
    printTable(table, [0, 4]);
    console.log(`\ntargets: ${missed === 0 ? 'met' : `MISSED by ${missed} line(s)`} (load average ${loadavg().map((n) => n.toFixed(1)).join(' ')} on ${cpus().length} cores)`);
  } finally {
    if (child) await stopService(child);
    rmSync(dir, { recursive: true, force: true });
  }
  process.exit(missed === 0 ? 0 : 1);
}

await main();
