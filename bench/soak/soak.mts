// Crash soak of the local finance service: the service (bundled once, as a child process on a free
// 127.0.0.1 port, on a scratch copy of the demo household) takes concurrent writes over every
// kind of change while it is killed with SIGKILL at random moments, KILLS times (200 by default,
// within SOAK_MAX_SECONDS, 5400 by default). After each restart it checks, on its own read-only
// connection to the database file:
//   - PRAGMA integrity_check answers "ok";
//   - every write the service answered with success before the kill is there (each writer owns
//     its rows, so the state it last saw acknowledged is what must be found, or the state of the
//     one write it had in flight when the service died);
//   - no change is half applied: split parts sum to their transaction, a transfer pair has both
//     halves or neither, a bulk change, a rule, a sync and an import are all or nothing, goal
//     positions are distinct after a move.
// Prints kills, writes acknowledged and checked, lost and torn (both must be 0), and the time.
// Exits 1 when anything is lost or torn, or fewer than KILLS kills fit in the time.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type BetterSqlite3 from 'better-sqlite3';
import { listeningUrl } from '../ledger/support.mts';

// The service's own copy of the SQLite binding.
const Database = createRequire(new URL('../../service/package.json', import.meta.url))('better-sqlite3') as typeof BetterSqlite3;

const KILLS = Number(process.env.KILLS ?? 200);
const MAX_SECONDS = Number(process.env.SOAK_MAX_SECONDS ?? 5400);
const SERVER = process.env.SOAK_SERVER!;
const PASSWORD = 'soak-password-1234';
const OWNER = 'demo@fenmor.local';

type Db = BetterSqlite3.Database;

// ---- the service as a child process ----

async function startService(dbPath: string): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(process.execPath, [SERVER], {
    env: { ...process.env, PORT: '0', FENMOR_DB: dbPath, FENMOR_LOG_LEVEL: 'silent', FENMOR_LOG_FILE: '-', FENMOR_DEMO_PASSWORD: PASSWORD },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr!.on('data', (chunk: Buffer) => {
    errors += chunk.toString('utf8');
  });
  const url = await listeningUrl(child, 120, () => errors);
  child.stdout!.resume();
  return { child, url };
}

async function kill(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((done) => child.once('exit', done));
  child.kill('SIGKILL');
  await exited;
}

let url = '';
let token = '';
/** The soak's read-only connection to the service's database, for what a writer must look up. */
let live: Db;

class Unreachable extends Error {}

/** A JSON call; the answer's status and body. A dropped connection (the kill) throws Unreachable. */
async function call<T = any>(method: string, path: string, body?: unknown): Promise<{ status: number; body: T }> {
  let res: Response;
  try {
    res = await fetch(url + path, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch {
    throw new Unreachable();
  }
  let text: string;
  try {
    text = await res.text();
  } catch {
    throw new Unreachable();
  }
  return { status: res.status, body: (text ? JSON.parse(text) : undefined) as T };
}

/** A write that must succeed while the service lives: an error answer stops the soak. */
async function write<T = any>(method: string, path: string, body?: unknown): Promise<T> {
  const answer = await call<T>(method, path, body);
  if (answer.status >= 300) throw new Error(`${method} ${path} answered ${answer.status}: ${JSON.stringify(answer.body)}`);
  return answer.body;
}

// ---- writers ----

/**
 * One writer: it owns its rows, sends one change at a time, and knows the state it last saw
 * acknowledged and the state its change in flight would leave.
 */
abstract class Writer<S> {
  acknowledged = 0;
  /** Acknowledged since the last check. */
  unchecked = 0;
  state!: S;
  /** The state the change in flight leaves, when `inFlight`. */
  pending!: S;
  inFlight = false;
  constructor(readonly name: string) {}
  /** Reads the owned rows' state from the database. */
  abstract read(db: Db): S;
  /** Sends one change; returns the state it leaves. Sets `this.pending` first. */
  abstract step(round: number): Promise<S>;
  /** Problems that show a change half applied, whatever the state. */
  torn(_db: Db): string[] {
    return [];
  }
  same(a: S, b: S): boolean {
    return JSON.stringify(a) === JSON.stringify(b);
  }
  async run(alive: () => boolean): Promise<void> {
    while (alive()) {
      this.inFlight = true;
      try {
        this.state = await this.step(serial++);
      } catch (error) {
        if (error instanceof Unreachable) return;
        throw error;
      }
      this.inFlight = false;
      this.acknowledged += 1;
      this.unchecked += 1;
    }
  }
  /** After a restart: what was acknowledged is there (or the change in flight, whole). */
  check(db: Db): { lost: string[]; torn: string[]; checked: number } {
    const found = this.read(db);
    const lost: string[] = [];
    if (this.same(found, this.state)) {
      // As acknowledged.
    } else if (this.inFlight && this.same(found, this.pending)) {
      this.state = this.pending;
    } else {
      lost.push(`${this.name}: expected ${JSON.stringify(this.state)}${this.inFlight ? ` or ${JSON.stringify(this.pending)}` : ''}, found ${JSON.stringify(found)}`);
      this.state = found;
    }
    this.inFlight = false;
    const checked = this.unchecked;
    this.unchecked = 0;
    return { lost, torn: this.torn(db), checked };
  }
}

interface Setup {
  householdId: string;
  quiet: { id: string; amount: number }[];
  pair: { outflowId: string; inflowId: string };
  merchantKey: string;
  budgetCategory: string;
  month: string;
  itemId: string;
  memberId: string;
  ledgerAccountId: string;
  importAccountId: string;
  valueAccountId: string;
  goalIds: string[];
  today: string;
}

const rand = (n: number) => Math.floor(Math.random() * n);
/** Counts changes across the service's lives, so every name and file row is new. */
let serial = 0;

class Notes extends Writer<Record<string, string | null>> {
  constructor(readonly ids: string[]) {
    super('transaction notes');
  }
  read(db: Db) {
    const note = db.prepare('SELECT note FROM transactions WHERE id = ?').pluck();
    return Object.fromEntries(this.ids.map((id) => [id, note.get(id) as string | null]));
  }
  async step(round: number) {
    const id = this.ids[round % this.ids.length]!;
    const note = `soak note ${round}`;
    this.pending = { ...this.state, [id]: note };
    await write('PATCH', `/api/plaid/transactions/${id}`, { note });
    return this.pending;
  }
}

class Splits extends Writer<Record<string, number[]>> {
  constructor(readonly rows: { id: string; amount: number }[]) {
    super('splits');
  }
  read(db: Db) {
    const parts = db.prepare('SELECT amount_cents FROM transaction_splits WHERE transaction_id = ? ORDER BY position').pluck();
    return Object.fromEntries(this.rows.map(({ id }) => [id, parts.all(id) as number[]]));
  }
  async step(round: number) {
    const { id, amount } = this.rows[round % this.rows.length]!;
    if (this.state[id]!.length > 0 && rand(3) === 0) {
      this.pending = { ...this.state, [id]: [] };
      await write('DELETE', `/api/plaid/transactions/${id}/splits`);
    } else {
      const count = 2 + rand(3);
      const parts: number[] = [];
      let left = amount;
      for (let i = 0; i < count - 1; i++) {
        const part = Math.trunc(amount / count) + (rand(3) - 1) * Math.sign(amount);
        parts.push(part);
        left -= part;
      }
      parts.push(left);
      this.pending = { ...this.state, [id]: parts };
      await write('PUT', `/api/plaid/transactions/${id}/splits`, { parts: parts.map((amountCents, i) => ({ category: `Soak part ${i}`, amountCents })) });
    }
    return this.pending;
  }
}

/** Split parts sum to their transaction and their count is the transaction's, everywhere. */
function tornSplits(db: Db): string[] {
  return (
    db
      .prepare(
        `SELECT t.id, t.amount_cents, t.split_count, coalesce(sum(s.amount_cents), 0) AS total, count(s.position) AS parts
         FROM transactions t LEFT JOIN transaction_splits s ON s.transaction_id = t.id
         WHERE t.split_count > 0 OR s.transaction_id IS NOT NULL
         GROUP BY t.id HAVING total != t.amount_cents OR parts != t.split_count`,
      )
      .all() as { id: string }[]
  ).map((row) => `split of ${row.id} does not add up: ${JSON.stringify(row)}`);
}

class Bulk extends Writer<Record<string, string | null>> {
  constructor(readonly groups: string[][]) {
    super('bulk category changes');
  }
  read(db: Db) {
    const category = db.prepare('SELECT user_category FROM transactions WHERE id = ?').pluck();
    const state: Record<string, string | null> = {};
    this.groups.forEach((group, index) => {
      const found = new Set(group.map((id) => category.get(id) as string | null));
      state[index] = found.size === 1 ? [...found][0]! : `mixed: ${[...found].join(', ')}`;
    });
    return state;
  }
  torn(db: Db) {
    return Object.values(this.read(db))
      .filter((value) => value?.startsWith('mixed: '))
      .map((value) => `a bulk change half applied (${value})`);
  }
  async step(round: number) {
    const index = round % this.groups.length;
    const userCategory = `Soak bulk ${rand(4)}`;
    this.pending = { ...this.state, [index]: userCategory };
    const answer = await write<{ updated: number; skipped: number }>('PATCH', '/api/plaid/transactions/bulk', { ids: this.groups[index], userCategory });
    if (answer.updated !== this.groups[index]!.length) throw new Error(`bulk change updated ${answer.updated}`);
    return this.pending;
  }
}

class Pairs extends Writer<boolean> {
  constructor(readonly pair: { outflowId: string; inflowId: string }) {
    super('transfer pairs');
  }
  read(db: Db) {
    const ids = db.prepare('SELECT pair_id FROM transactions WHERE id IN (?, ?)').pluck().all(this.pair.outflowId, this.pair.inflowId) as (string | null)[];
    return ids[0] !== null && ids[0] === ids[1];
  }
  torn(db: Db) {
    return (db.prepare('SELECT pair_id, count(*) AS halves FROM transactions WHERE pair_id IS NOT NULL GROUP BY pair_id HAVING halves != 2').all() as { pair_id: string }[]).map(
      (row) => `transfer pair ${row.pair_id} has one half`,
    );
  }
  pairId: string | null = null;
  async step() {
    this.pending = !this.state;
    if (this.state) {
      const pairId = live.prepare('SELECT pair_id FROM transactions WHERE id = ?').pluck().get(this.pair.outflowId) as string;
      await write('DELETE', `/api/plaid/transactions/pairs/${pairId}`);
    } else {
      await write('POST', '/api/plaid/transactions/pairs', this.pair);
    }
    return this.pending;
  }
}

class Rules extends Writer<string | null> {
  ruleId: string | null = null;
  constructor(
    readonly householdId: string,
    readonly merchantKey: string,
  ) {
    super('merchant rules');
  }
  read(db: Db) {
    const rule = db.prepare('SELECT id, category FROM rules WHERE household_id = ? AND merchant_key = ?').get(this.householdId, this.merchantKey) as { id: string; category: string } | undefined;
    this.ruleId = rule?.id ?? null;
    return rule?.category ?? null;
  }
  torn(db: Db) {
    const category = this.read(db);
    if (category === null) return [];
    const off = db
      .prepare('SELECT count(*) FROM transactions WHERE household_id = ? AND merchant_key = ? AND rule_category IS NOT ?')
      .pluck()
      .get(this.householdId, this.merchantKey, category) as number;
    return off === 0 ? [] : [`rule for ${this.merchantKey} reached only some of its transactions (${off} left out)`];
  }
  async step() {
    const category = `Soak rule ${rand(5)}`;
    if (this.state === null) {
      this.pending = category;
      const rule = await write<{ id: string }>('POST', '/api/plaid/rules', { merchantKey: this.merchantKey, label: 'Soak merchant', category });
      this.ruleId = rule.id;
    } else if (rand(3) === 0) {
      this.pending = null;
      await write('DELETE', `/api/plaid/rules/${this.ruleId}`);
    } else {
      this.pending = category;
      await write('PATCH', `/api/plaid/rules/${this.ruleId}`, { category });
    }
    return this.pending;
  }
}

class Categories extends Writer<boolean> {
  constructor(readonly householdId: string) {
    super('categories');
  }
  read(db: Db) {
    return (db.prepare('SELECT count(*) FROM categories WHERE household_id = ? AND name = ?').pluck().get(this.householdId, 'Soak category') as number) === 1;
  }
  async step() {
    this.pending = !this.state;
    await write(this.state ? 'DELETE' : 'POST', '/api/plaid/categories', { name: 'Soak category' });
    return this.pending;
  }
}

class Budgets extends Writer<number | null> {
  constructor(readonly setup: Setup) {
    super('budgets');
  }
  read(db: Db) {
    return (db.prepare('SELECT limit_cents FROM budgets WHERE household_id = ? AND category = ? AND from_month = ?').pluck().get(this.setup.householdId, this.setup.budgetCategory, this.setup.month) as number | null | undefined) ?? null;
  }
  async step() {
    const limitCents = 10_000 + rand(100_000);
    this.pending = limitCents;
    await write('PUT', '/api/plaid/budgets', { category: this.setup.budgetCategory, month: this.setup.month, limitCents });
    return this.pending;
  }
}

class Goals extends Writer<{ order: string[]; targets: number[] }> {
  constructor(
    readonly householdId: string,
    readonly ids: string[],
  ) {
    super('savings goals and moves');
  }
  read(db: Db) {
    const rows = db.prepare('SELECT id, target_cents FROM savings_goals WHERE household_id = ? ORDER BY position, id').all(this.householdId) as { id: string; target_cents: number }[];
    const own = rows.filter((row) => this.ids.includes(row.id));
    return { order: own.map((row) => row.id), targets: this.ids.map((id) => rows.find((row) => row.id === id)?.target_cents ?? -1) };
  }
  torn(db: Db) {
    const same = db.prepare('SELECT position, count(*) AS n FROM savings_goals WHERE household_id = ? GROUP BY position HAVING n > 1').all(this.householdId);
    return same.length === 0 ? [] : [`a goal move moved one side only: ${JSON.stringify(same)}`];
  }
  async step(round: number) {
    if (round % 2 === 0) {
      // Move one goal up by one: two goals change places.
      const order = [...this.state.order];
      const at = 1 + rand(order.length - 1);
      [order[at - 1], order[at]] = [order[at]!, order[at - 1]!];
      this.pending = { ...this.state, order };
      await write('PUT', '/api/plaid/savings/goals/order', { ids: order });
    } else {
      const index = rand(this.ids.length);
      const targets = [...this.state.targets];
      targets[index] = 100_000 + rand(1_000_000);
      this.pending = { ...this.state, targets };
      await write('PATCH', `/api/plaid/savings/goals/${this.ids[index]}`, { name: `Soak goal ${index}`, targetCents: targets[index], targetDate: null });
    }
    return this.pending;
  }
}

class Plans extends Writer<string> {
  constructor(readonly householdId: string) {
    super('debt payoff plans');
  }
  read(db: Db) {
    const plan = db.prepare('SELECT strategy, extra_cents FROM payoff_plans WHERE household_id = ?').get(this.householdId) as { strategy: string; extra_cents: number } | undefined;
    return plan ? `${plan.strategy} ${plan.extra_cents}` : 'none';
  }
  async step() {
    const strategy = rand(2) === 0 ? 'AVALANCHE' : 'SNOWBALL';
    const extraCents = rand(100_000);
    this.pending = `${strategy} ${extraCents}`;
    await write('PUT', '/api/plaid/debts/plan', { strategy, extraCents, order: [], minimumOnly: [] });
    return this.pending;
  }
}

class ManualAccounts extends Writer<{ register: string[]; value: number | null }> {
  constructor(readonly setup: Setup) {
    super('manual accounts and values');
  }
  read(db: Db) {
    const register = (db.prepare('SELECT name FROM transactions WHERE account_id = ? ORDER BY name').pluck().all(this.setup.ledgerAccountId) as string[]);
    const value = (db.prepare('SELECT value_cents FROM account_values WHERE account_id = ? AND date = ?').pluck().get(this.setup.valueAccountId, this.setup.today) as number | undefined) ?? null;
    return { register, value };
  }
  ids = new Map<string, string>();
  async step(round: number) {
    const kind = rand(3);
    if (kind === 0) {
      const valueCents = 1_000_000 + rand(1_000_000);
      this.pending = { ...this.state, value: valueCents };
      await write('PUT', `/api/plaid/manual/accounts/${this.setup.valueAccountId}/value`, { valueCents, date: this.setup.today });
    } else if (kind === 1 && this.state.register.length > 0) {
      const name = this.state.register[rand(this.state.register.length)]!;
      const id = live.prepare('SELECT id FROM transactions WHERE account_id = ? AND name = ?').pluck().get(this.setup.ledgerAccountId, name) as string;
      this.pending = { ...this.state, register: this.state.register.filter((other) => other !== name) };
      await write('DELETE', `/api/plaid/manual/transactions/${id}`);
    } else {
      const name = `Soak entry ${String(round).padStart(6, '0')}-${rand(1e6)}`;
      this.pending = { ...this.state, register: [...this.state.register, name].sort() };
      await write('POST', '/api/plaid/manual/transactions', { accountId: this.setup.ledgerAccountId, date: this.setup.today, name, amountCents: -(100 + rand(10_000)) });
    }
    return this.pending;
  }
}

class Syncs extends Writer<string> {
  constructor(readonly itemId: string) {
    super('sync and resync');
  }
  /** The item's last sync with the number of its transactions: both move together or neither. */
  read(db: Db) {
    const item = db.prepare('SELECT last_synced_at FROM plaid_items WHERE id = ?').pluck().get(this.itemId) as string | null;
    const count = db.prepare('SELECT count(*) FROM transactions t JOIN accounts a ON a.id = t.account_id WHERE a.item_id = ?').pluck().get(this.itemId) as number;
    return `${item} ${count}`;
  }
  override same(a: string, b: string) {
    return a === b;
  }
  override check(db: Db) {
    // A sync in flight leaves an unknown number of transactions: only its whole effect counts.
    if (this.inFlight) {
      const found = this.read(db);
      const [syncedAt, count] = this.state.split(' ');
      const [foundAt, foundCount] = found.split(' ');
      // A new last sync carries whatever it brought; the old one with other transactions is torn.
      if (foundAt !== syncedAt) this.pending = found;
      else if (foundCount !== count) return { ...super.check(db), torn: [`a sync half applied: ${this.state} became ${found}`] };
    }
    return super.check(db);
  }
  async step(round: number) {
    this.pending = 'in flight';
    await write('POST', `/api/plaid/items/${this.itemId}/${round % 3 === 2 ? 'resync' : 'sync'}`);
    return this.read(live);
  }
}

class HouseholdChanges extends Writer<string> {
  constructor(readonly setup: Setup) {
    super('household changes');
  }
  read(db: Db) {
    const name = db.prepare('SELECT name FROM households WHERE id = ?').pluck().get(this.setup.householdId) as string;
    const role = db.prepare('SELECT role FROM household_members WHERE user_id = ?').pluck().get(this.setup.memberId) as string;
    return `${name} / ${role}`;
  }
  async step(round: number) {
    const [name, role] = this.state.split(' / ') as [string, string];
    if (round % 2 === 0) {
      const next = `Soak household ${rand(1000)}`;
      this.pending = `${next} / ${role}`;
      await write('PATCH', '/api/household', { name: next });
    } else {
      const next = role === 'MEMBER' ? 'VIEWER' : 'MEMBER';
      this.pending = `${name} / ${next}`;
      await write('PATCH', `/api/household/members/${this.setup.memberId}`, { role: next });
    }
    return this.pending;
  }
}

const MAPPING = { delimiter: ',', header: true, dateOrder: 'MDY', date: 0, description: 1, amount: 2, debit: null, credit: null, category: null, note: null };

class Imports extends Writer<string[]> {
  constructor(readonly setup: Setup) {
    super('imports');
  }
  read(db: Db) {
    return db.prepare('SELECT id FROM transaction_imports WHERE account_id = ? ORDER BY id').pluck().all(this.setup.importAccountId) as string[];
  }
  torn(db: Db) {
    return (
      db
        .prepare('SELECT i.id, i.added_count, (SELECT count(*) FROM transactions t WHERE t.import_id = i.id) AS rows FROM transaction_imports i WHERE rows != i.added_count')
        .all() as { id: string }[]
    ).map((row) => `import ${row.id} half applied: ${JSON.stringify(row)}`);
  }
  override check(db: Db) {
    // An import in flight has no id yet: a new one found is it, whole (the torn check sees to that).
    if (this.inFlight && this.pending.includes('in flight')) {
      const found = this.read(db);
      const extra = found.filter((id) => !this.state.includes(id));
      if (extra.length === 1 && found.length === this.state.length + 1) this.pending = found;
      else this.inFlight = false;
    }
    return super.check(db);
  }
  async step(round: number) {
    if (this.state.length > 0 && rand(3) === 0) {
      const newest = live
        .prepare('SELECT id FROM transaction_imports WHERE account_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1')
        .pluck()
        .get(this.setup.importAccountId) as string;
      this.pending = this.state.filter((id) => id !== newest);
      await write('DELETE', `/api/plaid/manual/accounts/${this.setup.importAccountId}/import/last`);
      return this.read(live);
    }
    const [year, month, day] = this.setup.today.split('-');
    const rows = Array.from({ length: 3 + rand(8) }, (_, i) => `${month}/${day}/${year},Soak import ${round}-${i},-${round}.${String(10 + i).padStart(2, '0')}`);
    const content = Buffer.from(`Date,Description,Amount\n${rows.join('\n')}\n`).toString('base64');
    this.pending = [...this.state, 'in flight'];
    const answer = await write<{ importId: string; addedCount: number }>('POST', `/api/plaid/manual/accounts/${this.setup.importAccountId}/import`, { fileName: `soak-${round}.csv`, content, mapping: MAPPING, separate: [] });
    return [...this.state, answer.importId].sort();
  }
}

// ---- the run ----

function openReader(dbPath: string): Db {
  return new Database(dbPath, { readonly: true, fileMustExist: true });
}

async function setUp(dbPath: string): Promise<Setup> {
  const db = openReader(dbPath);
  try {
    const householdId = db
      .prepare("SELECT m.household_id FROM household_members m JOIN users u ON u.id = m.user_id WHERE u.email = ?")
      .pluck()
      .get(OWNER) as string;
    const memberId = db.prepare('SELECT id FROM users WHERE email = ?').pluck().get('member@fenmor.local') as string;
    const today = new Date().toISOString().slice(0, 10);
    const old = new Date(Date.now() - 45 * 86_400_000).toISOString().slice(0, 10);
    const quiet = db
      .prepare(
        `SELECT t.id, t.amount_cents AS amount FROM transactions t JOIN accounts a ON a.id = t.account_id
         WHERE t.household_id = ? AND t.date < ? AND t.pending = 0 AND t.pair_id IS NULL AND t.hidden = 0 AND t.split_count = 0
           AND abs(t.amount_cents) >= 500 AND t.merchant_key IS NOT NULL AND a.item_id IS NOT NULL
         ORDER BY t.date DESC LIMIT 200`,
      )
      .all(householdId, old) as { id: string; amount: number }[];
    const merchantKey = db
      .prepare(
        `SELECT merchant_key FROM transactions WHERE household_id = ? AND merchant_key IS NOT NULL
           AND merchant_key NOT IN (SELECT merchant_key FROM rules WHERE household_id = ?)
         GROUP BY merchant_key ORDER BY count(*) DESC LIMIT 1`,
      )
      .pluck()
      .get(householdId, householdId) as string;
    const budgetCategory = (db.prepare('SELECT category FROM budgets WHERE household_id = ? LIMIT 1').pluck().get(householdId) as string | undefined) ?? 'Groceries';
    const items = db.prepare('SELECT id FROM plaid_items WHERE household_id = ?').pluck().all(householdId) as string[];
    let itemId = '';
    for (const id of items) {
      if ((await call('POST', `/api/plaid/items/${id}/sync`)).status === 200) {
        itemId = id;
        break;
      }
    }
    if (!itemId) throw new Error('No bank item of the demo household syncs.');
    // Two halves of a transfer between two accounts of the soak's own, paired by hand.
    const from = await write<{ id: string }>('POST', '/api/plaid/manual/accounts', { name: 'Soak checking', kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents: 500_000, openingDate: old });
    const to = await write<{ id: string }>('POST', '/api/plaid/manual/accounts', { name: 'Soak savings', kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents: 0, openingDate: old });
    const a = await write<{ id: string }>('POST', '/api/plaid/manual/transactions', { accountId: from.id, date: old, name: 'Soak transfer out', amountCents: -25_000 });
    const b = await write<{ id: string }>('POST', '/api/plaid/manual/transactions', { accountId: to.id, date: old, name: 'Soak transfer in', amountCents: 25_000 });
    let pairRow = { outflowId: a.id, inflowId: b.id };
    if ((await call('POST', '/api/plaid/transactions/pairs', pairRow)).status !== 200) {
      pairRow = { outflowId: b.id, inflowId: a.id };
      await write('POST', '/api/plaid/transactions/pairs', pairRow);
    }
    const ledger = await write<{ id: string }>('POST', '/api/plaid/manual/accounts', { name: 'Soak wallet', kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents: 100_000, openingDate: old });
    const imports = await write<{ id: string }>('POST', '/api/plaid/manual/accounts', { name: 'Soak imports', kind: 'CASH', balanceMode: 'LEDGER', openingBalanceCents: 0, openingDate: old });
    const value = await write<{ id: string }>('POST', '/api/plaid/manual/accounts', { name: 'Soak house', kind: 'PROPERTY', balanceMode: 'VALUATION', valueCents: 30_000_000, valueDate: old });
    for (let i = 0; i < 3; i++) await write('POST', '/api/plaid/savings/goals', { name: `Soak goal ${i}`, targetCents: 500_000, targetDate: null });
    const goalIds = db.prepare("SELECT id FROM savings_goals WHERE household_id = ? ORDER BY position, id").pluck().all(householdId) as string[];
    return {
      householdId,
      quiet,
      pair: pairRow,
      merchantKey,
      budgetCategory,
      month: today.slice(0, 7),
      itemId,
      memberId,
      ledgerAccountId: ledger.id,
      importAccountId: imports.id,
      valueAccountId: value.id,
      goalIds,
      today,
    };
  } finally {
    db.close();
  }
}

async function main(): Promise<void> {
  const began = performance.now();
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-soak-'));
  const dbPath = join(dir, 'service.sqlite');
  let child: ChildProcess | null = null;
  const totals = { kills: 0, acknowledged: 0, checked: 0, lost: 0, torn: 0, restarts: 0 };
  const problems: string[] = [];
  try {
    ({ child, url } = await startService(dbPath));
    const signIn = await fetch(`${url}/api/auth/sign-in/email`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ email: OWNER, password: PASSWORD }),
    });
    token = signIn.headers.get('set-auth-token') ?? '';
    if (!token) throw new Error(`Sign-in answered ${signIn.status}.`);
    const setup = await setUp(dbPath);
    const quiet = setup.quiet;
    if (quiet.length < 60) throw new Error(`Only ${quiet.length} quiet transactions to work on.`);
    const writers: Writer<any>[] = [
      new Notes(quiet.slice(0, 8).map((row) => row.id)),
      new Splits(quiet.slice(8, 14)),
      new Bulk([quiet.slice(14, 37).map((row) => row.id), quiet.slice(37, 60).map((row) => row.id)]),
      new Pairs(setup.pair),
      new Rules(setup.householdId, setup.merchantKey),
      new Categories(setup.householdId),
      new Budgets(setup),
      new Goals(setup.householdId, setup.goalIds),
      new Plans(setup.householdId),
      new ManualAccounts(setup),
      new Syncs(setup.itemId),
      new HouseholdChanges(setup),
      new Imports(setup),
    ];
    let reader = openReader(dbPath);
    live = reader;
    for (const writer of writers) writer.state = writer.read(reader);
    for (const problem of [...tornSplits(reader), ...writers.flatMap((writer) => writer.torn(reader))]) problems.push(`before the first kill: ${problem}`);
    if (problems.length > 0) throw new Error(problems.join('\n'));

    const deadline = began + MAX_SECONDS * 1000;
    while (totals.kills < KILLS && performance.now() < deadline) {
      // Writers run until the service is killed at a random moment.
      let alive = true;
      const running = writers.map((writer) => writer.run(() => alive));
      await new Promise((done) => setTimeout(done, 100 + rand(2500)));
      await kill(child!);
      alive = false;
      totals.kills += 1;
      await Promise.all(running);
      reader.close();

      ({ child, url } = await startService(dbPath));
      totals.restarts += 1;
      reader = openReader(dbPath);
      live = reader;
      const integrity = reader.pragma('integrity_check', { simple: true });
      if (integrity !== 'ok') {
        totals.torn += 1;
        problems.push(`kill ${totals.kills}: integrity_check answered ${String(integrity)}`);
      }
      // The session the owner signed in with is a write acknowledged too.
      const session = await call<{ user: unknown }>('GET', '/api/auth/get-session');
      if (session.body?.user == null) {
        totals.lost += 1;
        problems.push(`kill ${totals.kills}: the session is gone`);
      }
      for (const problem of tornSplits(reader)) {
        totals.torn += 1;
        problems.push(`kill ${totals.kills}: ${problem}`);
      }
      for (const writer of writers) {
        const { lost, torn, checked } = writer.check(reader);
        totals.checked += checked;
        totals.lost += lost.length;
        totals.torn += torn.length;
        for (const problem of [...lost, ...torn]) problems.push(`kill ${totals.kills}: ${problem}`);
      }
      if (totals.kills % 20 === 0) {
        const seconds = (performance.now() - began) / 1000;
        console.log(`  ${totals.kills} kills, ${writers.reduce((sum, writer) => sum + writer.acknowledged, 0)} writes acknowledged, ${totals.lost} lost, ${totals.torn} torn (${seconds.toFixed(0)} s)`);
      }
    }
    reader.close();
    totals.acknowledged = writers.reduce((sum, writer) => sum + writer.acknowledged, 0);
    console.log('writes acknowledged per kind:');
    for (const writer of writers) console.log(`  ${writer.name.padEnd(28)} ${String(writer.acknowledged).padStart(6)}`);
  } finally {
    if (child) await kill(child);
    rmSync(dir, { recursive: true, force: true });
  }
  const seconds = (performance.now() - began) / 1000;
  for (const problem of problems.slice(0, 30)) console.log(`  ${problem}`);
  console.log(`kills: ${totals.kills} (target ${KILLS}${totals.kills < KILLS ? `, NOT met within ${MAX_SECONDS} s` : ''})`);
  console.log(`writes acknowledged: ${totals.acknowledged}; checked after a restart: ${totals.checked}`);
  console.log(`lost: ${totals.lost}; torn: ${totals.torn}; integrity checks: ${totals.restarts}`);
  console.log(`time: ${seconds.toFixed(1)} s`);
  if (totals.lost > 0 || totals.torn > 0 || totals.kills < KILLS) process.exitCode = 1;
}

main().catch((error: unknown) => {
  console.error('soak: could not run:', error);
  process.exit(2);
});
