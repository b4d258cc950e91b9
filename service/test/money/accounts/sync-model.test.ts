import { randomUUID } from 'node:crypto';
import fc from 'fast-check';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { addDays, localDay } from '../../../src/platform/days.js';
import type * as Generator from '../../../src/demo/transaction-generator.js';
import { createSession } from '../../../src/auth/sessions.js';
import { findUserByEmail } from '../../../src/auth/users.js';
import { startService, type RunningService } from '../../support/helpers.js';
import { api, listItems } from '../../support/money-helpers.js';

/*
 * Random sequences of bank activity and household edits, run through the service's routes and
 * checked after every step against a small model of what the ledger must hold.
 *
 * The bank is the service's own transaction generator with a layer this test puts over what it
 * reports: money sent from the checking account arrives whole in the savings account (so the two
 * halves pair), and the changes a step makes: a pending purchase whose amount changes, that posts
 * on a later day, or that the bank drops. The model knows the bank only through what it reports,
 * and keeps its own book of which step stored what.
 *
 * The property runs a fixed number of times from a fixed seed; fast-check prints the seed, the
 * path and the shrunk sequence of a failure. SYNC_MODEL_SEED and SYNC_MODEL_RUNS change them for a
 * longer search; SYNC_MODEL_SEED with SYNC_MODEL_PATH replays a printed failure. Sequences that
 * showed a fault are kept below as cases of their own.
 */

type GeneratedTransaction = Generator.GeneratedTransaction;


interface Correction {
  amountCents?: number;
  /** The date first reported, and the one the bank now reports. */
  firstDate?: string;
  date?: string;
  withdrawn?: boolean;
}

/**
 * What this test changed in the bank's reports, by provider id (a later date is at most
 * `maxShift` days later), and the seed the linked bank's activity derives from in this run (the
 * service draws one at random for each link).
 */
const bank = vi.hoisted(() => ({ corrections: new Map<string, Correction>(), maxShift: 2, runSeed: '' }));
const MAX_SHIFT = bank.maxShift;

vi.mock('../../../src/demo/transaction-generator.js', async (importOriginal) => {
  const actual = await importOriginal<typeof Generator>();
  const { addDays } = await import('../../../src/platform/days.js');
  const correct = (t: GeneratedTransaction): GeneratedTransaction | null => {
    const change = bank.corrections.get(t.externalId);
    if (!change) return t;
    if (change.withdrawn) return null;
    return { ...t, amountCents: change.amountCents ?? t.amountCents, date: change.date ?? t.date };
  };
  const reported = (list: GeneratedTransaction[]) => list.map(correct).filter((t): t is GeneratedTransaction => t !== null);
  // An account's seed is its item's and its place in it: the item's part is the run's.
  const seeded = <T extends { seed: string }>(options: T): T =>
    options.seed.startsWith(actual.DEMO_SEED_PREFIX) ? options : { ...options, seed: `${bank.runSeed}/${options.seed.split('/').pop()}` };
  // Money sent from the checking account (the item's first) arrives in the savings account whole.
  const checking: Generator.AccountProfile = { type: 'depository', subtype: 'checking', currentCents: null, interestRateBps: null };
  const arrived = (seed: string) => (t: GeneratedTransaction): GeneratedTransaction => {
    if (t.categoryDetailed !== 'TRANSFER_IN_ACCOUNT_TRANSFER') return t;
    const sent = actual
      .generateTransactions(checking, { seed: seed.replace(/[^/]*$/, '0'), from: t.date, to: t.date, today: t.date })
      .find((other) => other.categoryDetailed === 'TRANSFER_OUT_ACCOUNT_TRANSFER');
    return sent ? { ...t, amountCents: -sent.amountCents } : t;
  };
  return {
    ...actual,
    // The days asked for hold what the bank now dates on them, moved there from earlier days too.
    generateTransactions: (profile: Generator.AccountProfile, options: Generator.GenerateOptions) => {
      const own = seeded({ ...options, from: addDays(options.from, -bank.maxShift) });
      const days = actual.generateTransactions(profile, own);
      return reported(own.seed === options.seed ? days : days.map(arrived(own.seed))).filter(
        (t) => t.date >= options.from && t.date <= options.to,
      );
    },
    generatePurchases: (profile: Generator.AccountProfile, options: Parameters<typeof actual.generatePurchases>[1]) =>
      reported(actual.generatePurchases(profile, seeded(options))),
  };
});

// What the bank reports, through the same layer the service reads it through.
const { generatePurchases, generateTransactions } = await import('../../../src/demo/transaction-generator.js');

const SEED = Number(process.env.SYNC_MODEL_SEED ?? 37_142_026);
const RUNS = Number(process.env.SYNC_MODEL_RUNS ?? 30);
/** The path fast-check printed with a failure: replays that run (and shrinks it) alone. */
const PATH = process.env.SYNC_MODEL_PATH;

/** The earliest a run starts; each starts its `startHours` after it. */
const FIRST_START = Date.parse('2025-12-01T00:00:00Z');
let time = FIRST_START;
const clock = {
  now: () => time,
  advance: (ms: number) => {
    time += ms;
  },
};
let service: RunningService;
let userId: string;
/** A session of the household's owner, started again whenever the clock moves on. */
let owner: string;
const signIn = () => {
  owner = createSession(service.app.db, userId, { now: clock.now() }).token;
};

beforeAll(async () => {
  service = await startService({ now: clock.now });
  // A household of its own: nothing of the demo household's ledger pairs with the linked bank.
  const db = service.app.db;
  const householdId = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Model', at);
  userId = findUserByEmail(db, 'nohousehold@fenmor.local')!.id;
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(
    householdId,
    userId,
    'OWNER',
    at,
  );
}, 120_000);
afterAll(async () => {
  await service.close();
});

// ---------------------------------------------------------------------------------------------
// Steps

type Step =
  | { kind: 'advance'; hours: number }
  | { kind: 'sync' }
  | { kind: 'resync' }
  | { kind: 'loginRequired' }
  | { kind: 'relink' }
  | { kind: 'correctAmount'; pick: number; deltaCents: number }
  | { kind: 'correctDate'; pick: number; days: number }
  | { kind: 'postLater'; days: number; deltaCents: number }
  | { kind: 'withdraw'; pick: number }
  | { kind: 'note'; pick: number; note: string | null }
  | { kind: 'category'; pick: number; category: string | null }
  | { kind: 'hide'; pick: number; hidden: boolean }
  | { kind: 'split'; pick: number; share: number; category: string | null }
  | { kind: 'unsplit'; pick: number }
  | { kind: 'unpair'; pick: number }
  | { kind: 'pair'; pick: number };

const CATEGORIES = ['Work Meals', 'Gifts', 'Date Night', null] as const;
const pick = fc.nat({ max: 10_000 });

const stepArb: fc.Arbitrary<Step> = fc.oneof(
  { weight: 3, arbitrary: fc.record({ kind: fc.constant('advance' as const), hours: fc.integer({ min: 1, max: 24 * 12 }) }) },
  { weight: 4, arbitrary: fc.constant({ kind: 'sync' as const }) },
  { weight: 3, arbitrary: fc.constant({ kind: 'resync' as const }) },
  { weight: 1, arbitrary: fc.constant({ kind: 'loginRequired' as const }) },
  { weight: 1, arbitrary: fc.constant({ kind: 'relink' as const }) },
  {
    weight: 3,
    arbitrary: fc.record({
      kind: fc.constant('correctAmount' as const),
      pick,
      deltaCents: fc.integer({ min: -3000, max: 3000 }).filter((cents) => cents !== 0),
    }),
  },
  { weight: 2, arbitrary: fc.record({ kind: fc.constant('correctDate' as const), pick, days: fc.integer({ min: 1, max: MAX_SHIFT }) }) },
  {
    weight: 2,
    arbitrary: fc.record({ kind: fc.constant('postLater' as const), days: fc.integer({ min: 1, max: MAX_SHIFT }), deltaCents: fc.integer({ min: -800, max: 800 }) }),
  },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('withdraw' as const), pick }) },
  { weight: 2, arbitrary: fc.record({ kind: fc.constant('note' as const), pick, note: fc.constantFrom('Checked', 'Ask Sam', null) }) },
  { weight: 2, arbitrary: fc.record({ kind: fc.constant('category' as const), pick, category: fc.constantFrom(...CATEGORIES) }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('hide' as const), pick, hidden: fc.boolean() }) },
  {
    weight: 3,
    arbitrary: fc.record({
      kind: fc.constant('split' as const),
      pick,
      share: fc.double({ min: 0.05, max: 0.95, noNaN: true }),
      category: fc.constantFrom(...CATEGORIES),
    }),
  },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('unsplit' as const), pick }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('unpair' as const), pick }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('pair' as const), pick }) },
);

// ---------------------------------------------------------------------------------------------
// The model

interface Edits {
  note?: string | null;
  category?: string | null;
  hidden?: boolean;
  /** The categories of the parts, in order; null: the split was removed. */
  split?: Array<string | null> | null;
  /** Paired by hand with the other half (its provider id), or unpaired by hand. */
  pair?: { with: string } | 'unpaired';
}

interface Entry {
  accountId: string;
  date: string;
  amountCents: number;
  pending: boolean;
  /** When the step that stored it ran: a sync's purchases follow from its time. */
  storedAt: number;
  edits: Edits;
}

interface ModelAccount {
  id: string;
  seed: string;
  profile: Generator.AccountProfile;
}

interface Model {
  itemId: string;
  accounts: ModelAccount[];
  status: 'ACTIVE' | 'LOGIN_REQUIRED';
  lastSync: number;
  /** By provider id. */
  entries: Map<string, Entry>;
}

function store(model: Model, account: ModelAccount, reported: readonly GeneratedTransaction[], at: number): void {
  for (const t of reported) {
    if (model.entries.has(t.externalId)) continue;
    model.entries.set(t.externalId, { accountId: account.id, date: t.date, amountCents: t.amountCents, pending: t.pending, storedAt: at, edits: {} });
  }
}

/** A sync: pending purchases of more than two days ago post; the new days and today's purchases come in. */
function modelSync(model: Model, now: number): void {
  const today = localDay(now);
  const lastDay = localDay(model.lastSync);
  for (const entry of model.entries.values()) {
    if (entry.pending && entry.date <= addDays(today, -3)) entry.pending = false;
  }
  for (const account of model.accounts) {
    if (lastDay < today) store(model, account, generateTransactions(account.profile, { seed: account.seed, from: addDays(lastDay, 1), to: today, today }), now);
    store(model, account, generatePurchases(account.profile, { seed: account.seed, day: today, today, salt: String(now) }), now);
  }
  model.lastSync = now;
}

/**
 * A full resync of the last 30 days: what the bank reports for them is taken again (the days'
 * activity, and the purchases of every sync with something stored in the window); stored
 * transactions of the window it no longer reports go.
 */
function modelResync(model: Model, now: number): void {
  const today = localDay(now);
  const from = addDays(today, -29);
  for (const account of model.accounts) {
    const own = [...model.entries].filter(([, entry]) => entry.accountId === account.id);
    const daily = generateTransactions(account.profile, { seed: account.seed, from, to: today, today });
    const syncs = new Set(own.filter(([, entry]) => entry.date >= from).map(([, entry]) => entry.storedAt));
    const purchases = [...syncs].flatMap((at) =>
      generatePurchases(account.profile, { seed: account.seed, day: localDay(at), today, salt: String(at) }),
    );
    const reported = new Map([...daily, ...purchases].map((t) => [t.externalId, t]));
    for (const [id, entry] of own) {
      const t = reported.get(id);
      if (t) {
        Object.assign(entry, { date: t.date, amountCents: t.amountCents, pending: t.pending });
        // A split keeps its parts while the new amount has a cent for each.
        if (entry.edits.split && Math.abs(t.amountCents) < entry.edits.split.length) entry.edits.split = null;
      }
      else if (entry.date >= from) model.entries.delete(id);
    }
    store(model, account, daily, now);
  }
  model.lastSync = now;
}

// ---------------------------------------------------------------------------------------------
// The service as the test reads it

interface StoredRow {
  id: string;
  plaid_transaction_id: string;
  account_id: string;
  date: string;
  amount_cents: number;
  pending: number;
  note: string | null;
  user_category: string | null;
  hidden: number;
  pair_id: string | null;
  split_count: number;
}

function storedRows(model: Model): StoredRow[] {
  return service.app.db
    .prepare(
      `SELECT id, plaid_transaction_id, account_id, date, amount_cents, pending, note, user_category, hidden, pair_id, split_count
         FROM transactions WHERE account_id IN (SELECT id FROM accounts WHERE item_id = ?) ORDER BY plaid_transaction_id`,
    )
    .all(model.itemId) as StoredRow[];
}

function splitParts(id: string): Array<{ category: string | null; amountCents: number }> {
  return service.app.db
    .prepare('SELECT category, amount_cents AS amountCents FROM transaction_splits WHERE transaction_id = ? ORDER BY position')
    .all(id) as Array<{ category: string | null; amountCents: number }>;
}

/** The ledger holds exactly the model's transactions, with the bank's fields and every edit kept. */
function compare(model: Model, label: string): void {
  const rows = storedRows(model);
  const byProvider = new Map(rows.map((row) => [row.plaid_transaction_id, row]));
  expect(rows.length, `${label}: a transaction is stored twice`).toBe(byProvider.size);
  const missing = [...model.entries.keys()].filter((id) => !byProvider.has(id));
  const extra = rows.filter((row) => !model.entries.has(row.plaid_transaction_id)).map((row) => row.plaid_transaction_id);
  expect({ missing, extra }, `${label}: dropped or unexpected transactions`).toEqual({ missing: [], extra: [] });
  for (const [providerId, entry] of model.entries) {
    const row = byProvider.get(providerId)!;
    const where = `${label}: transaction ${providerId}`;
    expect(
      { accountId: row.account_id, date: row.date, amountCents: row.amount_cents, pending: row.pending === 1 },
      where,
    ).toEqual({ accountId: entry.accountId, date: entry.date, amountCents: entry.amountCents, pending: entry.pending });
    const { edits } = entry;
    if (edits.note !== undefined) expect(row.note, `${where}: note`).toBe(edits.note);
    if (edits.category !== undefined) expect(row.user_category, `${where}: category`).toBe(edits.category);
    if (edits.hidden !== undefined) expect(row.hidden === 1, `${where}: hidden`).toBe(edits.hidden);
    const parts = splitParts(row.id);
    expect(parts.length, `${where}: split_count`).toBe(row.split_count);
    if (edits.split) {
      expect(parts.map((part) => part.category), `${where}: split`).toEqual(edits.split);
    } else {
      expect(parts, `${where}: no split`).toEqual([]);
    }
    if (parts.length > 0) {
      expect(parts.reduce((sum, part) => sum + part.amountCents, 0), `${where}: parts add up`).toBe(row.amount_cents);
      expect(parts.every((part) => Math.sign(part.amountCents) === Math.sign(row.amount_cents)), `${where}: part signs`).toBe(true);
    }
    if (edits.pair === 'unpaired') expect(row.pair_id, `${where}: unpaired by hand`).toBeNull();
    else if (edits.pair) {
      const other = byProvider.get(edits.pair.with)!;
      expect(row.pair_id, `${where}: paired by hand`).not.toBeNull();
      expect(other.pair_id, `${where}: its other half`).toBe(row.pair_id);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Running a sequence

const nth = <T>(list: readonly T[], index: number): T | undefined => (list.length === 0 ? undefined : list[index % list.length]);

async function ok(path: string, method: string, body?: unknown): Promise<void> {
  const res = await api(service, owner, method, path, body);
  expect(res.status, `${method} ${path}: ${JSON.stringify(res.body)}`).toBeLessThan(300);
}

/** Links Ridgeline Bank's checking and savings accounts over the hosted page; answers the model. */
async function link(): Promise<Model> {
  const { status, body } = await api<{ hostedLinkUrl: string }>(service, owner, 'POST', '/api/plaid/link-token', { hosted: true });
  expect(status, JSON.stringify(body)).toBe(200);
  const res = await fetch(body.hostedLinkUrl, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams([['institution', 'ridgeline'], ['account', 'ridgeline:0'], ['account', 'ridgeline:1'], ['action', 'connect']]).toString(),
    redirect: 'manual',
  });
  expect(res.status).toBe(303);
  const item = (await listItems(service, owner)).at(-1)!;
  // The bank's own key for each account is what its reports derive from.
  const seedOf = service.app.db.prepare('SELECT generator_seed FROM accounts WHERE id = ?').pluck();
  const model: Model = {
    itemId: item.id,
    accounts: item.accounts.map((account) => ({
      id: account.id,
      seed: seedOf.get(account.id) as string,
      profile: { type: account.type, subtype: account.subtype, currentCents: account.currentCents, interestRateBps: account.interestRateBps },
    })),
    status: 'ACTIVE',
    lastSync: clock.now(),
    entries: new Map(),
  };
  const today = localDay(clock.now());
  for (const account of model.accounts) {
    store(model, account, generateTransactions(account.profile, { seed: account.seed, from: addDays(today, -89), to: today, today }), clock.now());
  }
  return model;
}

async function run(model: Model, step: Step): Promise<void> {
  const db = service.app.db;
  const rows = storedRows(model);
  const idOf = new Map(rows.map((row) => [row.plaid_transaction_id, row]));
  const ids = [...model.entries.keys()].sort();
  const today = localDay(clock.now());
  /**
   * The model's transactions meeting `test`, one chosen by the step: an odd pick chooses among
   * those the bank changed, when there are any, where edits and the bank's changes meet.
   */
  const choose = (index: number, test: (entry: Entry, row: StoredRow, id: string) => boolean) => {
    const met = ids.filter((id) => test(model.entries.get(id)!, idOf.get(id)!, id));
    const changed = met.filter((id) => bank.corrections.has(id));
    return nth(index % 2 === 1 && changed.length > 0 ? changed : met, index >> 1);
  };
  const pendingAtBank = (entry: Entry, _row: StoredRow, id: string) => entry.pending && !bank.corrections.get(id)?.withdrawn;
  const correct = (id: string, change: (entry: Entry, before: Correction) => Correction) => {
    const before = bank.corrections.get(id) ?? {};
    bank.corrections.set(id, { ...before, ...change(model.entries.get(id)!, before) });
  };
  const bankChange = (index: number, change: (entry: Entry, before: Correction) => Correction) => {
    const id = choose(index, pendingAtBank);
    if (id) correct(id, change);
  };
  /** The bank dates a pending purchase `days` later, at most MAX_SHIFT days after its first date and never after today. */
  const later = (days: number) => (entry: Entry, before: Correction): Correction => {
    const first = before.firstDate ?? entry.date;
    const date = [addDays(before.date ?? first, days), addDays(first, MAX_SHIFT), today].sort()[0]!;
    return { firstDate: first, date };
  };

  switch (step.kind) {
    case 'advance':
      clock.advance(step.hours * 3_600_000);
      signIn();
      return;
    case 'sync':
    case 'resync': {
      const res = await api(service, owner, 'POST', `/api/plaid/items/${model.itemId}/${step.kind}`);
      if (model.status === 'LOGIN_REQUIRED') {
        expect(res.status).toBe(409);
        return;
      }
      expect(res.status, JSON.stringify(res.body)).toBe(200);
      (step.kind === 'sync' ? modelSync : modelResync)(model, clock.now());
      return;
    }
    case 'loginRequired':
      // The bank wants the person to sign in again.
      db.prepare("UPDATE plaid_items SET status = 'LOGIN_REQUIRED' WHERE id = ?").run(model.itemId);
      model.status = 'LOGIN_REQUIRED';
      return;
    case 'relink': {
      const { status, body } = await api<{ hostedLinkUrl: string }>(service, owner, 'POST', `/api/plaid/items/${model.itemId}/link-token`, {
        accountSelection: false,
        hosted: true,
      });
      expect(status).toBe(200);
      const res = await fetch(body.hostedLinkUrl, {
        method: 'POST',
        headers: { 'content-type': 'application/x-www-form-urlencoded' },
        body: 'action=connect',
        redirect: 'manual',
      });
      expect(res.status).toBe(303);
      model.status = 'ACTIVE';
      return;
    }
    case 'correctAmount':
      // Purchases are money out: a corrected amount stays money out.
      bankChange(step.pick, (entry, before) => ({ amountCents: Math.min(-1, (before.amountCents ?? entry.amountCents) + step.deltaCents) }));
      return;
    case 'correctDate':
      bankChange(step.pick, later(step.days));
      return;
    case 'postLater':
      // Everything pending posts on a later day, with its final amount (a tip, a fuel pump's hold).
      for (const id of ids.filter((id) => pendingAtBank(model.entries.get(id)!, idOf.get(id)!, id))) {
        correct(id, (entry, before) => ({
          ...later(step.days)(entry, before),
          amountCents: Math.min(-1, (before.amountCents ?? entry.amountCents) + step.deltaCents),
        }));
      }
      return;
    case 'withdraw':
      bankChange(step.pick, () => ({ withdrawn: true }));
      return;
    case 'note':
    case 'category':
    case 'hide': {
      const id = choose(step.pick, () => true);
      if (!id) return;
      const edits = model.entries.get(id)!.edits;
      if (step.kind === 'note') {
        await ok(`/api/plaid/transactions/${idOf.get(id)!.id}`, 'PATCH', { note: step.note });
        edits.note = step.note;
      } else if (step.kind === 'category') {
        await ok(`/api/plaid/transactions/${idOf.get(id)!.id}`, 'PATCH', { userCategory: step.category });
        edits.category = step.category;
      } else {
        await ok(`/api/plaid/transactions/${idOf.get(id)!.id}`, 'PATCH', { hidden: step.hidden });
        edits.hidden = step.hidden;
      }
      return;
    }
    case 'split': {
      const id = choose(step.pick, (entry, row) => !entry.pending && row.pair_id === null && Math.abs(entry.amountCents) >= 2);
      if (!id) return;
      const amount = model.entries.get(id)!.amountCents;
      const sign = Math.sign(amount);
      const first = sign * Math.min(Math.abs(amount) - 1, Math.max(1, Math.round(Math.abs(amount) * step.share)));
      const parts = [
        { category: step.category, amountCents: first },
        { category: 'Gifts', amountCents: amount - first },
      ];
      await ok(`/api/plaid/transactions/${idOf.get(id)!.id}/splits`, 'PUT', { parts });
      model.entries.get(id)!.edits.split = parts.map((part) => part.category);
      return;
    }
    case 'unsplit': {
      const id = choose(step.pick, (_entry, row) => row.split_count > 0);
      if (!id) return;
      await ok(`/api/plaid/transactions/${idOf.get(id)!.id}/splits`, 'DELETE');
      model.entries.get(id)!.edits.split = null;
      return;
    }
    case 'unpair': {
      const id = choose(step.pick, (_entry, row) => row.pair_id !== null);
      if (!id) return;
      const pairId = idOf.get(id)!.pair_id!;
      const halves = rows.filter((row) => row.pair_id === pairId);
      await ok(`/api/plaid/transactions/pairs/${pairId}`, 'DELETE');
      for (const half of halves) model.entries.get(half.plaid_transaction_id)!.edits.pair = 'unpaired';
      return;
    }
    case 'pair': {
      // An outflow and an inflow of the same amount on the two accounts, both free to pair.
      const free = (row: StoredRow) => row.pair_id === null && row.split_count === 0 && row.hidden === 0;
      const outflows = rows.filter((row) => free(row) && row.amount_cents < 0);
      const candidates = outflows.flatMap((out) =>
        rows
          .filter((row) => free(row) && row.amount_cents === -out.amount_cents && row.account_id !== out.account_id)
          .map((inflow) => [out, inflow] as const),
      );
      const chosen = nth(candidates, step.pick);
      if (!chosen) return;
      const [out, inflow] = chosen;
      await ok('/api/plaid/transactions/pairs', 'POST', { outflowId: out.id, inflowId: inflow.id });
      model.entries.get(out.plaid_transaction_id)!.edits.pair = { with: inflow.plaid_transaction_id };
      model.entries.get(inflow.plaid_transaction_id)!.edits.pair = { with: out.plaid_transaction_id };
      return;
    }
  }
}

interface Sequence {
  /** Hours after FIRST_START the bank is linked. */
  startHours: number;
  bankSeed: string;
  steps: Step[];
}

const sequenceArb: fc.Arbitrary<Sequence> = fc.record({
  startHours: fc.integer({ min: 0, max: 24 * 400 }),
  bankSeed: fc.stringMatching(/^[a-z0-9]{1,8}$/),
  steps: fc.array(stepArb, { minLength: 1, maxLength: 40, size: 'max' }),
});

/** Links a bank, runs the steps with a check after each, and disconnects the bank again. */
async function runSequence({ startHours, bankSeed, steps }: Sequence): Promise<void> {
  bank.corrections.clear();
  bank.runSeed = bankSeed;
  time = FIRST_START + startHours * 3_600_000;
  signIn();
  const model = await link();
  try {
    compare(model, 'after the link');
    for (const [index, step] of steps.entries()) {
      await run(model, step);
      compare(model, `after step ${index + 1} (${step.kind})`);
    }
  } finally {
    await ok(`/api/plaid/items/${model.itemId}`, 'DELETE');
  }
}

/** Sequences of steps that showed a fault of the service, each the shortest found. */
const FOUND: Array<[string, Sequence]> = [
  [
    "a purchase of a day's second sync that posts a day later",
    {
      startHours: 0,
      bankSeed: 'a',
      steps: [
        { kind: 'advance', hours: 1 },
        { kind: 'sync' },
        { kind: 'advance', hours: 24 },
        ...Array.from({ length: 20 }, (_, pick): Step => ({ kind: 'correctDate', pick, days: 1 })),
        { kind: 'resync' },
        { kind: 'resync' },
      ],
    },
  ],
  [
    'a purchase split after it posted whose amount the bank corrected',
    {
      startHours: 0,
      bankSeed: 'a',
      steps: [
        { kind: 'correctAmount', pick: 0, deltaCents: -500 },
        { kind: 'advance', hours: 96 },
        { kind: 'sync' },
        { kind: 'split', pick: 1, share: 0.5, category: null },
        { kind: 'resync' },
      ],
    },
  ],
];

describe('sync and resync against a model of the ledger', () => {
  it.each(FOUND)('%s', async (_name, sequence) => {
    await runSequence(sequence);
  });

  it('keeps every transaction the bank reports once, with every edit, over random sequences', async () => {
    // A failure's shrinking stops after a while, so that its sequence is printed before the test's time runs out.
    await fc.assert(fc.asyncProperty(sequenceArb, runSequence), { seed: SEED, numRuns: RUNS, path: PATH, interruptAfterTimeLimit: 300_000 });
  }, 600_000);
});
