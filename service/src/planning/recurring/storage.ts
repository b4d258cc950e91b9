/**
 * Recurring streams of a household: detection over its transactions, the stored streams with
 * their charges and flags, and the user's lifecycle marks and dismissed flags.
 */
import { createHash, randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { freeText } from '../../platform/text.js';
import { LOAN_PAYMENTS, TRANSFER_CATEGORIES, TRANSFER_LOAN_PAYMENTS } from '../../money/ledger/money-rules.js';
import { merchantKeyOf } from '../../demo/transaction-generator.js';
import {
  detectStreams,
  MIN_DAYS_PER_INTERVAL,
  type DetectionInput,
  flagsOf,
  FLAG_KEYS,
  monthlyCentsOf,
  scheduleOf,
  type Schedule,
  type Direction,
  type Flag,
  type Frequency,
  type Lifecycle,
} from './rules.js';
import { CANCEL_NOTE_MAX, type LifecycleChange, type RecurringStream, type RecurringStreamDetail, type RecurringTotals, type StreamCharge } from './schemas.js';

export const quoted = (codes: readonly string[]) => codes.map((code) => `'${code}'`).join(', ');

/**
 * Transfers between the household's own accounts (the ledger's transfer rule) never make a stream
 * nor count as flow. A missing category or detailed code reads as '': an uncategorised
 * transaction is no transfer (a bare NULL would make the whole test NULL and drop the row).
 */
export const NOT_TRANSFER_SQL = `NOT (t.pair_id IS NOT NULL OR (t.split_count = 0 AND (IFNULL(t.category, '') IN (${quoted(TRANSFER_CATEGORIES)})
  OR (IFNULL(t.category, '') = '${LOAN_PAYMENTS}' AND IFNULL(t.plaid_category_detailed, '') IN (${quoted(TRANSFER_LOAN_PAYMENTS)})))))`;

/** Accounts whose transactions streams are found in: bank and card accounts, and manual cash registers. */
const STREAM_ACCOUNTS_SQL = `(a.type IN ('depository', 'credit') OR a.balance_mode = 'LEDGER')`;

const SEVERITY_RANK = { alert: 0, warn: 1, info: 2 } as const;

/** The most severe flag that is not dismissed, or null. */
export function topSeverity(flags: readonly Flag[]): Flag['severity'] | null {
  let top: Flag['severity'] | null = null;
  for (const flag of flags) {
    if (flag.dismissed) continue;
    if (top === null || SEVERITY_RANK[flag.severity] < SEVERITY_RANK[top]) top = flag.severity;
  }
  return top;
}

/** What detection groups by: the merchant key, else the key of the label (manual entries). */
const GROUP_KEY_SQL = 'COALESCE(t.merchant_key, merchant_key_of(COALESCE(t.merchant_name, t.name)))';

const ELIGIBLE_SQL = `t.household_id = ? AND t.hidden = 0 AND t.date <= ? AND ${STREAM_ACCOUNTS_SQL} AND ${NOT_TRANSFER_SQL}`;
/** The same, for rows looked up by merchant: the unary plus keeps the planner on the merchant index. */
const ELIGIBLE_BY_MERCHANT_SQL = `t.household_id = ? AND +t.hidden = 0 AND +t.date <= ? AND ${STREAM_ACCOUNTS_SQL} AND ${NOT_TRANSFER_SQL}`;

const withKeyFunction = new WeakSet<Db>();

/**
 * The transactions detection has to look at: those of the groups (account, merchant, direction)
 * that could be a stream at all. Every band's intervals are at least 5 days and 80% of a stream's
 * intervals lie in its band, so a stream's first and last charge are at least 4 days per interval
 * apart; a group that is denser (everyday shopping, most of a household's rows) is left out in
 * SQL, without reading its rows.
 */
function detectionInputs(db: Db, householdId: string, today: string, accountIds?: readonly string[]): DetectionInput[] {
  if (!withKeyFunction.has(db)) {
    db.function('merchant_key_of', { deterministic: true }, (label: unknown) => (typeof label === 'string' ? merchantKeyOf(label) : null));
    withKeyFunction.add(db);
  }
  // Only the given accounts' transactions, when detection is limited to them.
  const scope = accountIds === undefined ? [] : [JSON.stringify(accountIds)];
  const scoped = (column: string) => (accountIds === undefined ? '' : `AND ${column} IN (SELECT value FROM json_each(?))`);
  // Transactions with a merchant key are grouped from the detection index alone; the few without
  // one (manual entries) by the key of their label.
  const dense = `count(*) >= 2 AND julianday(max(t.date)) - julianday(min(t.date)) >= ${MIN_DAYS_PER_INTERVAL} * (count(*) - 1)`;
  const groups = db
    .prepare(
      `SELECT t.account_id AS accountId, t.merchant_key AS merchantKey, t.amount_cents < 0 AS outflow
         FROM transactions t INDEXED BY transactions_streams
        WHERE t.household_id = ? AND t.merchant_key IS NOT NULL AND t.hidden = 0 AND t.date <= ? AND ${NOT_TRANSFER_SQL}
          AND t.account_id IN (SELECT a.id FROM accounts a WHERE a.household_id = ? AND ${STREAM_ACCOUNTS_SQL} ${scoped('a.id')})
        GROUP BY t.merchant_key, t.account_id, outflow
       HAVING ${dense}
       UNION ALL
       SELECT t.account_id, ${GROUP_KEY_SQL} AS merchantKey, t.amount_cents < 0 AS outflow
         FROM transactions t INDEXED BY transactions_merchant JOIN accounts a ON a.id = t.account_id
        WHERE t.merchant_key IS NULL AND ${ELIGIBLE_SQL} ${scoped('t.account_id')}
        GROUP BY 1, 2, 3
       HAVING merchantKey IS NOT NULL AND ${dense}`,
    )
    .all(householdId, today, householdId, ...scope, householdId, today, ...scope) as Array<{ accountId: string; merchantKey: string; outflow: number }>;
  if (groups.length === 0) return [];
  const wanted = new Set(groups.map((group) => `${group.accountId}\u0000${group.merchantKey}\u0000${group.outflow}`));
  const rows = db
    .prepare(
      `SELECT t.id, t.account_id AS accountId, t.date, t.amount_cents AS amountCents, ${GROUP_KEY_SQL} AS merchantKey,
              COALESCE(t.merchant_name, t.name) AS label
         FROM json_each(?) k CROSS JOIN transactions t JOIN accounts a ON a.id = t.account_id
        WHERE t.merchant_key = k.value AND ${ELIGIBLE_BY_MERCHANT_SQL} ${scoped('t.account_id')}
       UNION ALL
       SELECT t.id, t.account_id, t.date, t.amount_cents, ${GROUP_KEY_SQL}, COALESCE(t.merchant_name, t.name)
         FROM transactions t JOIN accounts a ON a.id = t.account_id
        WHERE t.merchant_key IS NULL AND ${ELIGIBLE_BY_MERCHANT_SQL} ${scoped('t.account_id')}`,
    )
    .all(JSON.stringify([...new Set(groups.map((group) => group.merchantKey))]), householdId, today, ...scope, householdId, today, ...scope) as Array<
    Omit<DetectionInput, 'merchantKey'> & { merchantKey: string | null }
  >;
  const inputs: DetectionInput[] = [];
  for (const row of rows) {
    if (row.merchantKey === null) continue;
    if (wanted.has(`${row.accountId}\u0000${row.merchantKey}\u0000${row.amountCents < 0 ? 1 : 0}`)) inputs.push(row as DetectionInput);
  }
  return inputs;
}

/**
 * Finds the household's streams again from all its visible transactions and stores them. A stream
 * found again (the same account, merchant and direction, whatever its frequency now) keeps its id
 * and so its lifecycle, note, dismissed flags and forecast adjustments; one not found any more is
 * removed.
 * With `accountIds`, only the streams of those accounts are found again (from their transactions);
 * the others stay as they are.
 */
export function detectHouseholdStreams(
  db: Db,
  householdId: string,
  now: number,
  today: string,
  accountIds?: readonly string[],
): number {
  const inputs = detectionInputs(db, householdId, today, accountIds);
  const detected = detectStreams(inputs, today);
  const at = new Date(now).toISOString();

  const existing = db.prepare(
    'SELECT id FROM recurring_streams WHERE household_id = ? AND account_id = ? AND merchant_key = ? AND direction = ?',
  );
  const insert = db.prepare(
    `INSERT INTO recurring_streams (id, household_id, account_id, merchant_key, label, direction, frequency, average_cents,
       last_cents, first_date, last_date, predicted_next_date, missing_since, charge_count, plaid_status, detected_at)
     VALUES (@id, @householdId, @accountId, @merchantKey, @label, @direction, @frequency, @averageCents, @lastCents,
       @firstDate, @lastDate, @predictedNextDate, @missingSince, @chargeCount, @plaidStatus, @at)`,
  );
  const update = db.prepare(
    `UPDATE recurring_streams SET label = @label, frequency = @frequency, average_cents = @averageCents, last_cents = @lastCents,
       first_date = @firstDate, last_date = @lastDate, predicted_next_date = @predictedNextDate,
       missing_since = @missingSince, charge_count = @chargeCount, plaid_status = @plaidStatus, detected_at = @at
     WHERE id = @id`,
  );
  const clearCharges = db.prepare('DELETE FROM recurring_stream_charges WHERE stream_id = ?');
  const addCharge = db.prepare('INSERT INTO recurring_stream_charges (stream_id, transaction_id) VALUES (?, ?)');

  db.transaction(() => {
    const kept: string[] = [];
    for (const stream of detected) {
      const found = existing.pluck().get(householdId, stream.accountId, stream.merchantKey, stream.direction) as
        | string
        | undefined;
      const id = found ?? randomUUID();
      const values = { ...stream, id, householdId, chargeCount: stream.chargeIds.length, at };
      if (found) update.run(values);
      else insert.run(values);
      clearCharges.run(id);
      for (const chargeId of stream.chargeIds) addCharge.run(id, chargeId);
      kept.push(id);
    }
    db.prepare(
      `DELETE FROM recurring_streams WHERE household_id = ? AND id NOT IN (SELECT value FROM json_each(?))
         ${accountIds === undefined ? '' : 'AND account_id IN (SELECT value FROM json_each(?))'}`,
    ).run(householdId, JSON.stringify(kept), ...(accountIds === undefined ? [] : [JSON.stringify(accountIds)]));
    db.prepare(
      `INSERT INTO recurring_detections (household_id, detected_at) VALUES (?, ?)
       ON CONFLICT (household_id) DO UPDATE SET detected_at = excluded.detected_at`,
    ).run(householdId, at);
  })();
  return detected.length;
}

/**
 * After a sync brought new transactions: streams already found are found again, so the recurring
 * page, the forecast and the bills stay current. Given the accounts the sync wrote to, only their
 * streams are (the other accounts' transactions did not change). A household whose streams were
 * never asked for is left to its first read.
 */
export function redetectIfDetected(db: Db, householdId: string, now: number, today: string, accountIds?: readonly string[]): void {
  const done = db.prepare('SELECT 1 FROM recurring_detections WHERE household_id = ?').get(householdId);
  if (done) detectHouseholdStreams(db, householdId, now, today, accountIds);
}

/** Detects the household's streams once, the first time they are asked for. */
export function ensureDetected(db: Db, householdId: string, now: number, today: string): void {
  const done = db.prepare('SELECT 1 FROM recurring_detections WHERE household_id = ?').get(householdId);
  if (!done) detectHouseholdStreams(db, householdId, now, today);
}

interface StreamRow {
  id: string;
  accountId: string;
  accountName: string;
  accountMask: string | null;
  merchantKey: string;
  label: string;
  direction: Direction;
  frequency: Frequency;
  averageCents: number;
  lastCents: number;
  predictedNextDate: string | null;
  firstDate: string;
  lastDate: string;
  missingSince: string | null;
  lifecycle: Lifecycle;
  cancelEffective: string | null;
  cancelNote: string | null;
  cancelledAt: string | null;
  dismissedFlags: string;
  chargeCount: number;
  plaidStatus: string;
}

const STREAM_COLUMNS = `s.id, s.account_id AS accountId,
  (SELECT a.name FROM accounts a WHERE a.id = s.account_id) AS accountName,
  (SELECT a.mask FROM accounts a WHERE a.id = s.account_id) AS accountMask, s.merchant_key AS merchantKey, s.label, s.direction, s.frequency,
  s.average_cents AS averageCents, s.last_cents AS lastCents, s.predicted_next_date AS predictedNextDate,
  s.first_date AS firstDate, s.last_date AS lastDate, s.missing_since AS missingSince, s.lifecycle,
  s.cancel_effective AS cancelEffective, s.cancel_note AS cancelNote, s.cancelled_at AS cancelledAt,
  s.dismissed_flags AS dismissedFlags, s.charge_count AS chargeCount, s.plaid_status AS plaidStatus`;

/**
 * A stream's next date and whether it has gone quiet, as of today (they change as days pass, not
 * only when the stream is found again), and the status that follows from them.
 */
export function asOfToday<T extends { frequency: Frequency; lastDate: string; chargeCount: number; plaidStatus?: string }>(
  row: T,
  chargeDates: readonly string[] | undefined,
  today: string,
): T & Schedule {
  const schedule = scheduleOf({ frequency: row.frequency, lastDate: row.lastDate, chargeDates }, today);
  const mature = row.chargeCount >= (row.frequency === 'ANNUALLY' ? 2 : 4);
  const plaidStatus = schedule.missingSince !== null ? 'TOMBSTONED' : mature ? 'MATURE' : 'EARLY_DETECTION';
  return { ...row, ...schedule, ...(row.plaidStatus === undefined ? {} : { plaidStatus }) };
}

function streamOf(stored: StreamRow, amounts: ReadonlyArray<Pick<StreamCharge, 'date' | 'amountCents'>>, today: string): RecurringStream {
  const row = asOfToday(stored, amounts.map((charge) => charge.date), today);
  const dismissedFlags = JSON.parse(row.dismissedFlags) as string[];
  return {
    ...row,
    dismissedFlags,
    monthlyCents: monthlyCentsOf(row.averageCents, row.frequency),
    plaidActive: row.missingSince === null,
    flags: flagsOf({ ...row, charges: amounts, dismissedFlags }, today),
  };
}

/**
 * The household's streams as the bills and the forecast use them, with their next dates as of
 * today. Only a twice-a-month stream needs its charge dates (for its two days of the month).
 */
export function scheduledStreams(db: Db, householdId: string, today: string): ScheduledStream[] {
  const rows = db
    .prepare(
      `SELECT s.account_id AS accountId, s.id, s.merchant_key AS merchantKey, s.label, s.direction, s.frequency,
              s.average_cents AS averageCents, s.last_date AS lastDate, s.charge_count AS chargeCount, s.lifecycle,
              s.cancel_effective AS cancelEffective,
              CASE WHEN s.frequency = 'SEMI_MONTHLY' THEN
                (SELECT json_group_array(t.date) FROM recurring_stream_charges c JOIN transactions t ON t.id = c.transaction_id
                  WHERE c.stream_id = s.id)
              ELSE '[]' END AS chargeDates
         FROM recurring_streams s WHERE s.household_id = ?`,
    )
    .all(householdId) as Array<Omit<ScheduledStream, 'chargeDates' | keyof Schedule> & { chargeDates: string }>;
  return rows.map((row) => {
    const chargeDates = JSON.parse(row.chargeDates) as string[];
    return asOfToday({ ...row, chargeDates }, chargeDates, today);
  });
}

/** How far back recurring transfers are looked for: a yearly one needs two charges. */
const TRANSFER_LOOKBACK_DAYS = 400;

/**
 * Recurring transfers between the household's own accounts (moves to savings, card payments) on
 * the given accounts, found when asked and not stored: each side is a stream of the account it
 * leaves or reaches, so a forecast of either account counts it. Their ids are stable
 * (drawn from the account, the key and the direction), so an adjusted occurrence keeps to its transfer.
 */
export function transferStreams(db: Db, householdId: string, accountIds: readonly string[], today: string): ScheduledStream[] {
  if (accountIds.length === 0) return [];
  // Unpaired transfers from the index kept for them, and both halves of paired ones.
  const columns = `t.id, t.account_id AS accountId, t.date, t.amount_cents AS amountCents,
    COALESCE(t.merchant_key, lower(trim(COALESCE(t.merchant_name, t.name)))) AS merchantKey, COALESCE(t.merchant_name, t.name) AS label`;
  const from = addDays(today, -TRANSFER_LOOKBACK_DAYS);
  const wanted = new Set(accountIds);
  const rows = (
    db
      .prepare(
        `SELECT ${columns} FROM transactions t INDEXED BY transactions_transfer_candidates
          WHERE t.household_id = ? AND t.hidden = 0 AND t.pair_id IS NULL AND t.split_count = 0 AND t.amount_cents <> 0
            AND (t.category IN ('TRANSFER_IN', 'TRANSFER_OUT')
                 OR (t.category = 'LOAN_PAYMENTS'
                     AND t.plaid_category_detailed IN ('LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', 'LOAN_PAYMENTS_OTHER_PAYMENT')))
            AND t.date > ? AND t.date <= ?
         UNION ALL
         SELECT ${columns} FROM transactions t INDEXED BY transactions_pair
          WHERE t.pair_id IS NOT NULL AND t.household_id = ? AND t.hidden = 0 AND t.date > ? AND t.date <= ?`,
      )
      .all(householdId, from, today, householdId, from, today) as DetectionInput[]
  ).filter((row) => wanted.has(row.accountId));
  return detectStreams(rows, today).map((stream) => {
    const chargeDates = rows.filter((row) => stream.chargeIds.includes(row.id)).map((row) => row.date);
    const id = `transfer-${createHash('sha256').update(`${stream.accountId}\u0000${stream.merchantKey}\u0000${stream.direction}`).digest('hex').slice(0, 24)}`;
    const row = { ...stream, id, chargeCount: stream.chargeIds.length, lifecycle: 'ACTIVE' as const, cancelEffective: null, chargeDates };
    return asOfToday(row, chargeDates, today);
  });
}

export interface ScheduledStream extends Schedule {
  accountId: string;
  id: string;
  merchantKey: string;
  label: string;
  direction: Direction;
  frequency: Frequency;
  averageCents: number;
  lastDate: string;
  chargeCount: number;
  lifecycle: Lifecycle;
  cancelEffective: string | null;
  chargeDates: string[];
}

/**
 * The household's streams with today's flags, without their histories: the flags read only the
 * dates and amounts of the charges, and the page loads one stream's history when it is shown.
 */
export function listStreams(db: Db, householdId: string, today: string): RecurringStream[] {
  const rows = db
    .prepare(`SELECT ${STREAM_COLUMNS} FROM recurring_streams s WHERE s.household_id = ? ORDER BY s.label, s.id`)
    .all(householdId) as StreamRow[];
  const charges = db
    .prepare(
      `SELECT c.stream_id AS streamId, t.date, t.amount_cents AS amountCents
         FROM recurring_streams s
         JOIN recurring_stream_charges c ON c.stream_id = s.id
         JOIN transactions t ON t.id = c.transaction_id
        WHERE s.household_id = ? AND t.hidden = 0
        ORDER BY c.stream_id, t.date, t.id`,
    )
    .raw()
    .all(householdId) as Array<[string, string, number]>;
  const byStream = new Map<string, Array<{ date: string; amountCents: number }>>();
  for (const [streamId, date, amountCents] of charges) {
    let list = byStream.get(streamId);
    if (!list) byStream.set(streamId, (list = []));
    list.push({ date, amountCents });
  }
  return rows.map((row) => streamOf(row, byStream.get(row.id) ?? [], today));
}

/** One of the household's streams with its charges, oldest first; 404 when there is none. */
export function streamDetail(db: Db, householdId: string, id: string, today: string): RecurringStreamDetail {
  const row = db.prepare(`SELECT ${STREAM_COLUMNS} FROM recurring_streams s WHERE s.household_id = ? AND s.id = ?`).get(householdId, id) as
    | StreamRow
    | undefined;
  if (!row) throw new HttpError(404, 'No such recurring stream.');
  const charges = (
    db
      .prepare(
        `SELECT t.id, t.date, t.amount_cents AS amountCents, t.name, t.pending, t.account_id AS accountId,
                a.name AS accountName, a.mask AS accountMask, COALESCE(i.institution_name, 'Manual') AS institutionName
           FROM recurring_stream_charges c
           JOIN transactions t ON t.id = c.transaction_id
           JOIN accounts a ON a.id = t.account_id
           LEFT JOIN plaid_items i ON i.id = a.item_id
          WHERE c.stream_id = ? AND t.hidden = 0
          ORDER BY t.date, t.id`,
      )
      .all(id) as Array<Omit<StreamCharge, 'pending'> & { pending: number }>
  ).map(({ pending, ...charge }) => ({ ...charge, pending: pending === 1 }));
  return { ...streamOf(row, charges, today), charges };
}

/**
 * Monthly totals of the streams that still run (not missing, not cancelled), and how many
 * streams need a look: those whose most severe active flag is an alert or a warning.
 */
export function totalsOf(streams: readonly RecurringStream[]): RecurringTotals {
  let outflow = 0;
  let inflow = 0;
  let alerts = 0;
  for (const stream of streams) {
    const severity = topSeverity(stream.flags);
    if (severity === 'alert' || severity === 'warn') alerts++;
    if (stream.missingSince !== null || stream.lifecycle === 'CANCELLED') continue;
    if (stream.direction === 'OUTFLOW') outflow += stream.monthlyCents;
    else inflow += stream.monthlyCents;
  }
  return { outflowMonthlyCents: outflow, inflowMonthlyCents: inflow, netMonthlyCents: inflow - outflow, alertCount: alerts };
}

function requireStream(db: Db, householdId: string, id: string): { dismissedFlags: string[]; lifecycle: Lifecycle; cancelledAt: string | null } {
  const row = db
    .prepare('SELECT dismissed_flags AS dismissedFlags, lifecycle, cancelled_at AS cancelledAt FROM recurring_streams WHERE id = ? AND household_id = ?')
    .get(id, householdId) as { dismissedFlags: string; lifecycle: Lifecycle; cancelledAt: string | null } | undefined;
  if (!row) throw new HttpError(404, 'No such recurring stream.');
  return { ...row, dismissedFlags: JSON.parse(row.dismissedFlags) as string[] };
}

/** Marks a stream active, cancelling or cancelled. Marking it cancelled stamps when. */
export function setLifecycle(db: Db, householdId: string, id: string, change: LifecycleChange, now: number): void {
  const stream = requireStream(db, householdId, id);
  const note = freeText(change.cancelNote ?? '', { label: 'Notes', max: CANCEL_NOTE_MAX });
  const cancelledAt =
    change.lifecycle === 'CANCELLED' ? (stream.lifecycle === 'CANCELLED' && stream.cancelledAt ? stream.cancelledAt : new Date(now).toISOString()) : null;
  db.prepare('UPDATE recurring_streams SET lifecycle = ?, cancel_effective = ?, cancel_note = ?, cancelled_at = ? WHERE id = ?').run(
    change.lifecycle,
    change.cancelEffective ?? null,
    note === '' ? null : note,
    cancelledAt,
    id,
  );
}

/** Dismisses (or, with `dismissed` false, restores) one flag of a stream. */
export function setFlagDismissed(db: Db, householdId: string, id: string, flag: string, dismissed: boolean): void {
  if (dismissed && !FLAG_KEYS.includes(flag)) throw new HttpError(400, 'There is no such flag to dismiss.');
  const stream = requireStream(db, householdId, id);
  const keys = stream.dismissedFlags.filter((key) => key !== flag);
  if (dismissed) keys.push(flag);
  db.prepare('UPDATE recurring_streams SET dismissed_flags = ? WHERE id = ?').run(JSON.stringify(keys), id);
}
