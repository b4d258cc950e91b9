// What the service benchmarks share: a household of generated transactions over the demo data,
// the service as a child process, signing in, and printing a table of figures.
import { spawn, type ChildProcess } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openDatabase, type Db } from '../../service/src/platform/db.js';
import { addDays, localDay } from '../../service/src/platform/days.js';
import { addMonths } from '../../service/src/planning/recurring/rules.js';
import { DEMO_HOUSEHOLD_NAME, seedDemoData } from '../../service/src/demo/seed.js';
import { merchantKeyOf, seededRandom } from '../../service/src/demo/transaction-generator.js';

export const PASSWORD = 'bench-password-1234';
const serviceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../service');

/** A monthly bill or pay: merchant, day of the month, amount in cents, category. */
export type Bill = readonly [string, number, number, string];
/** An everyday purchase: merchant, smallest and largest amount in cents, category. */
export type Shop = readonly [string, number, number, string];

/** A household's month: rent, pay twice, subscriptions and utilities (the planning and start-up benchmarks). */
export const HOUSEHOLD_BILLS: readonly Bill[] = [
  ['Maple Street Property Mgmt', 1, -195000, 'RENT_AND_UTILITIES'],
  ['Acme Corp Payroll', 1, 285000, 'INCOME'],
  ['Acme Corp Payroll', 15, 285000, 'INCOME'],
  ['Netflix', 5, -1549, 'ENTERTAINMENT'],
  ['City Power & Light', 8, -9800, 'RENT_AND_UTILITIES'],
  ['Comcast Xfinity', 12, -7999, 'RENT_AND_UTILITIES'],
  ['Spotify', 17, -1199, 'ENTERTAINMENT'],
  ['Verizon Wireless', 20, -8900, 'RENT_AND_UTILITIES'],
];
/** Its everyday purchases. */
export const HOUSEHOLD_SHOPS: readonly Shop[] = [
  ['Whole Foods Market', 3200, 16500, 'FOOD_AND_DRINK'],
  ["Trader Joe's", 2800, 11000, 'FOOD_AND_DRINK'],
  ['Blue Bottle Coffee', 450, 1150, 'FOOD_AND_DRINK'],
  ['Chipotle', 1100, 2900, 'FOOD_AND_DRINK'],
  ['Amazon', 899, 12999, 'GENERAL_MERCHANDISE'],
  ['Target', 1500, 9800, 'GENERAL_MERCHANDISE'],
  ['Costco', 4500, 24000, 'GENERAL_MERCHANDISE'],
  ['Shell', 3200, 6800, 'TRANSPORTATION'],
  ['Uber', 900, 4200, 'TRANSPORTATION'],
];

export interface HouseholdOptions {
  rows: number;
  years: number;
  /** Seed of the generator, so a benchmark builds the same household every run. */
  seed: string;
  /** Charged every month on every bank and card account; the purchases fill up to `rows`. */
  bills?: readonly Bill[];
  shops: readonly Shop[];
  today?: string;
  /** More of the household's data, written in the same transaction. */
  extra?: (db: Db, householdId: string) => void;
}

/**
 * The demo household with its transactions replaced by `rows` generated ones over `years` years
 * on its linked bank and card accounts, written to a new database at `path`. Answers the
 * household's id.
 */
export async function buildHousehold(path: string, options: HouseholdOptions): Promise<string> {
  const { rows: wanted, years, bills = [], shops, today = localDay(Date.now()) } = options;
  const db = openDatabase(path);
  await seedDemoData(db, { password: PASSWORD, totpSecret: 'JBSWY3DPEHPK3PXP', backupCodes: [], inviteCode: 'BENCH-CODE' });
  const householdId = db.prepare('SELECT id FROM households WHERE name = ?').pluck().get(DEMO_HOUSEHOLD_NAME) as string;
  const accounts = db
    .prepare(`SELECT id FROM accounts WHERE household_id = ? AND type IN ('depository', 'credit') AND item_id IS NOT NULL ORDER BY created_at`)
    .pluck()
    .all(householdId) as string[];
  const random = seededRandom(options.seed);
  const first = addDays(today, -years * 365);
  const insert = db.prepare(
    `INSERT INTO transactions (id, household_id, account_id, origin, date, amount_cents, name, merchant_name, merchant_key,
                               plaid_category, pending, created_at)
     VALUES (?, ?, ?, 'PLAID', ?, ?, ?, ?, ?, ?, 0, ?)`,
  );
  const at = new Date().toISOString();
  db.transaction(() => {
    db.prepare('DELETE FROM transactions WHERE household_id = ?').run(householdId);
    let rows = 0;
    const add = (account: string, date: string, cents: number, merchant: string, category: string) => {
      insert.run(randomUUID(), householdId, account, date, cents, merchant.toUpperCase(), merchant, merchantKeyOf(merchant), category, at);
      rows++;
    };
    for (const account of accounts) {
      for (let month = 0; month < years * 12; month++) {
        for (const [merchant, day, cents, category] of bills) {
          const date = addMonths(`${first.slice(0, 8)}01`, month, day);
          if (date <= today) add(account, date, cents, merchant, category);
        }
      }
    }
    while (rows < wanted) {
      const [merchant, min, max, category] = shops[Math.floor(random() * shops.length)]!;
      const date = addDays(today, -Math.floor(random() * years * 365));
      add(accounts[Math.floor(random() * accounts.length)]!, date, -(min + Math.floor(random() * (max - min))), merchant, category);
    }
    options.extra?.(db, householdId);
  })();
  db.pragma('optimize');
  db.close();
  return householdId;
}

/**
 * The service on 127.0.0.1 over the database at `dbPath`, as its own process: on `port`, or on a
 * free one when none is given.
 */
/**
 * The address a starting service announces on its standard output ("listening on …"); refused
 * when it exits first or says nothing for `seconds`. What it wrote (and `more`, say its standard
 * error) goes into the refusal.
 */
export function listeningUrl(child: ChildProcess, seconds: number, more: () => string = () => ''): Promise<string> {
  return new Promise<string>((resolveUrl, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`The service did not start in ${seconds} s: ${output}${more()}`)), seconds * 1000);
    child.stdout!.on('data', (chunk: Buffer) => {
      output += chunk.toString('utf8');
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolveUrl(match[1]!);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`The service exited (${code}): ${output}${more()}`));
    });
  });
}

export async function startService(dbPath: string, port = 0): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/server.ts'], {
    cwd: serviceDir,
    env: { ...process.env, PORT: String(port), FENMOR_DB: dbPath, FENMOR_LOG_LEVEL: 'silent', FENMOR_DEMO_PASSWORD: PASSWORD },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await listeningUrl(child, 60);
  child.stdout!.resume();
  return { child, url };
}

export async function stopService(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return;
  const exited = new Promise((done) => child.once('exit', done));
  child.kill('SIGTERM');
  await exited;
}

/** Signs the demo owner in; answers the session token. */
export async function signIn(url: string): Promise<string> {
  const response = await fetch(`${url}/api/auth/sign-in/email`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: 'demo@fenmor.local', password: PASSWORD }),
  });
  const token = response.headers.get('set-auth-token');
  if (!token) throw new Error(`Sign-in answered ${response.status}.`);
  return token;
}

export function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;
}

/** Prints `rows` as columns: the `left` columns aligned left, the others right. */
export function printTable(rows: string[][], left: readonly number[] = [0]): void {
  const widths = rows[0]!.map((_, column) => Math.max(...rows.map((row) => row[column]!.length)));
  for (const row of rows) {
    console.log(row.map((cell, column) => (left.includes(column) ? cell.padEnd(widths[column]!) : cell.padStart(widths[column]!))).join('  ').trimEnd());
  }
}

/** The process's resident memory now and at its peak since the last reset, in bytes. */
export function memoryOf(pid: number): { rss: number; peak: number } {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (field: string) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? NaN) * 1024;
  return { rss: kib('VmRSS'), peak: kib('VmHWM') };
}

const TICKS_PER_SECOND = 100;

/** The processor time the process has used, in milliseconds (user and system). */
export function cpuOf(pid: number): number {
  // Fields 14 and 15 of /proc/<pid>/stat, after the command name in parentheses, in clock ticks.
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS_PER_SECOND;
}

/**
 * Runs `request` and answers its time, the service's processor time for it (what a busy machine
 * does not stretch), how far the service's peak memory rose above where it stood, and the
 * request's own answer.
 */
export async function measured<T>(pid: number, request: () => Promise<T>): Promise<{ ms: number; cpu: number; growth: number; value: T }> {
  // Writing 5 to clear_refs resets the peak resident size to the current one.
  writeFileSync(`/proc/${pid}/clear_refs`, '5');
  const before = memoryOf(pid).rss;
  const cpu = cpuOf(pid);
  const start = performance.now();
  const value = await request();
  const ms = performance.now() - start;
  return { ms, cpu: cpuOf(pid) - cpu, growth: Math.max(0, memoryOf(pid).peak - before), value };
}
