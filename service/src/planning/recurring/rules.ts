/**
 * How recurring streams are recognised in a household's transactions, and what follows from a
 * stream: its next dates, its monthly figure and its flags. Pure functions of their inputs.
 */
import { addDays, dayOfMonth, daysBetween, lastDayOfMonth } from '../../platform/days.js';
import type { Bill } from '../dashboard/schemas.js';
import type { Direction, Flag, Frequency, Lifecycle, Severity } from './schemas.js';

export type { Bill, Direction, Flag, Frequency, Lifecycle, Severity };

/** A month's worth of one charge of each frequency. */
export const MONTHLY_FACTOR: Record<Frequency, number> = {
  UNKNOWN: 0,
  WEEKLY: 52 / 12,
  BIWEEKLY: 26 / 12,
  SEMI_MONTHLY: 2,
  MONTHLY: 1,
  ANNUALLY: 1 / 12,
};

/** Days an expected charge may be late before the stream counts as missing. */
const GRACE_DAYS: Record<Frequency, number> = { UNKNOWN: 0, WEEKLY: 3, BIWEEKLY: 5, SEMI_MONTHLY: 5, MONTHLY: 7, ANNUALLY: 30 };

/** Share of intervals that must fall in the frequency's band, and of amounts near the median. */
export const REGULAR_SHARE = 0.8;
export const SIMILAR_SHARE = 0.75;
/** An amount is similar when it lies within this fraction of the median amount. */
export const SIMILAR_WITHIN = 0.5;
/**
 * The shortest band starts at 5 days and REGULAR_SHARE of the intervals lie in the band, so a
 * stream's charges span at least this many days per interval: a denser group is no stream.
 */
export const MIN_DAYS_PER_INTERVAL = 5 * REGULAR_SHARE;

export interface Charge {
  id: string;
  date: string;
  /** Signed: negative is money out. */
  amountCents: number;
}

/** One transaction as detection sees it. */
export interface DetectionInput extends Charge {
  accountId: string;
  merchantKey: string;
  label: string;
}

export interface DetectedStream {
  accountId: string;
  merchantKey: string;
  label: string;
  direction: Direction;
  frequency: Frequency;
  averageCents: number;
  lastCents: number;
  firstDate: string;
  lastDate: string;
  predictedNextDate: string | null;
  missingSince: string | null;
  /** Ids of the charges, oldest first. */
  chargeIds: string[];
  plaidStatus: 'EARLY_DETECTION' | 'MATURE' | 'TOMBSTONED';
}

const roundHalfUp = (value: number) => Math.floor(value + 0.5);

const digits = (text: string, from: number, to: number) => {
  let value = 0;
  for (let i = from; i < to; i++) value = value * 10 + (text.charCodeAt(i) - 48);
  return value;
};

/** Days since 1970-01-01 of a "YYYY-MM-DD" day, without building a Date (detection runs this per transaction). */
export function dayIndex(day: string): number {
  const month = digits(day, 5, 7);
  const year = digits(day, 0, 4) - (month <= 2 ? 1 : 0);
  const era = Math.floor(year / 400);
  const yearOfEra = year - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + digits(day, 8, 10) - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/** Plain code-unit order: dates and ids compare correctly this way, and far faster than by locale. */
export const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

/** The same day of month `months` later, clamped to that month's last day. */
export function addMonths(day: string, months: number, dayWanted = dayOfMonth(day)): string {
  const [year, month] = day.split('-').map(Number) as [number, number];
  const index = year * 12 + (month - 1) + months;
  const first = `${String(Math.floor(index / 12)).padStart(4, '0')}-${String((index % 12) + 1).padStart(2, '0')}-01`;
  const date = Math.min(dayWanted, lastDayOfMonth(first));
  return `${first.slice(0, 8)}${String(date).padStart(2, '0')}`;
}

/** The frequency the intervals between charges point to, and the band every interval should fall in. */
function frequencyOf(intervals: readonly number[]): { frequency: Frequency; low: number; high: number } | null {
  const typical = median(intervals);
  if (typical >= 5 && typical <= 9) return { frequency: 'WEEKLY', low: 5, high: 9 };
  if (typical >= 12 && typical <= 18) {
    // Every two weeks lands on the same weekday (14 days apart); twice a month drifts with the
    // length of the month (13 to 17 days).
    if (intervals.every((days) => days >= 13 && days <= 15)) return { frequency: 'BIWEEKLY', low: 13, high: 15 };
    return { frequency: 'SEMI_MONTHLY', low: 10, high: 20 };
  }
  if (typical >= 25 && typical <= 36) return { frequency: 'MONTHLY', low: 25, high: 36 };
  if (typical >= 340 && typical <= 390) return { frequency: 'ANNUALLY', low: 340, high: 390 };
  return null;
}

/** The two days of the month a twice-a-month stream keeps to (the most common ones). */
function semiMonthlyDays(dates: readonly string[]): [number, number] {
  const counts = new Map<number, number>();
  for (const date of dates) counts.set(dayOfMonth(date), (counts.get(dayOfMonth(date)) ?? 0) + 1);
  const [first, second] = [...counts.entries()].sort((a, b) => b[1] - a[1] || a[0] - b[0]).map(([day]) => day);
  const pair = [first ?? 1, second ?? Math.min(28, (first ?? 1) + 15)].sort((a, b) => a - b);
  return [pair[0]!, pair[1]!];
}

/**
 * The day of the month a monthly or yearly stream keeps to, from one of its dates: a date on the
 * last day of its month keeps to the last day of every month (31, clamped).
 */
export const monthDayOf = (date: string) => (dayOfMonth(date) === lastDayOfMonth(date) ? 31 : dayOfMonth(date));

/**
 * The date after `date` on which a stream of `frequency` charges next. Twice-a-month streams
 * keep to their two days of the month (`days`); monthly and yearly ones to `monthDay` (by
 * default the one `date` keeps to).
 */
export function nextDate(date: string, frequency: Frequency, days?: readonly [number, number], monthDay = monthDayOf(date)): string | null {
  switch (frequency) {
    case 'WEEKLY':
      return addDays(date, 7);
    case 'BIWEEKLY':
      return addDays(date, 14);
    case 'MONTHLY':
      return addMonths(date, 1, monthDay);
    case 'ANNUALLY':
      return addMonths(date, 12, monthDay);
    case 'SEMI_MONTHLY': {
      const [early, late] = days ?? [1, 15];
      const day = dayOfMonth(date);
      if (day < early) return addMonths(date, 0, early);
      if (day < Math.min(late, lastDayOfMonth(date))) return addMonths(date, 0, late);
      return addMonths(date, 1, early);
    }
    default:
      return null;
  }
}

/** What a stream's last charge says about today: the next date it is expected, or since when it is missing. */
export interface Schedule {
  predictedNextDate: string | null;
  missingSince: string | null;
}

/**
 * A stream's next date as of `today`, from its last charge: the charge after it, while that is
 * no later than its grace period (3, 5, 5, 7 or 30 days) before today; after that the stream is
 * missing since that date and has no next date.
 */
export function scheduleOf(stream: { frequency: Frequency; lastDate: string; chargeDates?: readonly string[] }, today: string): Schedule {
  const days = stream.frequency === 'SEMI_MONTHLY' && stream.chargeDates ? semiMonthlyDays(stream.chargeDates) : undefined;
  const expected = nextDate(stream.lastDate, stream.frequency, days);
  const missing = expected !== null && daysBetween(expected, today) > GRACE_DAYS[stream.frequency];
  return { predictedNextDate: missing ? null : expected, missingSince: missing ? expected : null };
}

/**
 * The streams among one household's transactions. Transactions are grouped by account, merchant
 * and direction; a group is a stream when it has at least three charges (two for a yearly one),
 * at least 80% of the intervals between them fall in one frequency's band (weekly 5-9 days,
 * every two weeks 13-15, twice a month 10-20, monthly 25-36, yearly 340-390) and at least 75% of
 * the amounts lie within half of the median amount. A stream whose next charge is later than its
 * grace period (3, 5, 5, 7 or 30 days) is missing since that date and has no next date.
 */
export function detectStreams(transactions: readonly DetectionInput[], today: string): DetectedStream[] {
  const groups = new Map<string, DetectionInput[]>();
  for (const t of transactions) {
    if (t.amountCents === 0 && !t.merchantKey) continue;
    const direction: Direction = t.amountCents < 0 ? 'OUTFLOW' : 'INFLOW';
    const key = `${t.accountId}\u0000${t.merchantKey}\u0000${direction}`;
    const group = groups.get(key);
    if (group) group.push(t);
    else groups.set(key, [t]);
  }
  const streams: DetectedStream[] = [];
  for (const group of groups.values()) {
    const stream = streamOf(group, today);
    if (stream) streams.push(stream);
  }
  return streams.sort((a, b) => a.label.localeCompare(b.label) || a.accountId.localeCompare(b.accountId));
}

function streamOf(group: DetectionInput[], today: string): DetectedStream | null {
  const charges = [...group].sort((a, b) => byText(a.date, b.date) || byText(a.id, b.id));
  if (charges.length < 2) return null;
  const days = charges.map((charge) => dayIndex(charge.date));
  const intervals = days.slice(1).map((day, index) => day - days[index]!);
  const found = frequencyOf(intervals);
  if (!found) return null;
  const minimum = found.frequency === 'ANNUALLY' ? 2 : 3;
  if (charges.length < minimum) return null;
  const regular = intervals.filter((days) => days >= found.low && days <= found.high).length;
  if (regular < REGULAR_SHARE * intervals.length) return null;
  const amounts = charges.map((charge) => Math.abs(charge.amountCents));
  const typical = median(amounts);
  const similar = amounts.filter((cents) => Math.abs(cents - typical) <= SIMILAR_WITHIN * typical).length;
  if (typical === 0 || similar < SIMILAR_SHARE * amounts.length) return null;

  const first = charges[0]!;
  const last = charges[charges.length - 1]!;
  const { predictedNextDate, missingSince } = scheduleOf({ frequency: found.frequency, lastDate: last.date, chargeDates: charges.map((charge) => charge.date) }, today);
  const missing = missingSince !== null;
  const mature = charges.length >= (found.frequency === 'ANNUALLY' ? 2 : 4);
  return {
    accountId: first.accountId,
    merchantKey: first.merchantKey,
    label: last.label,
    direction: first.amountCents < 0 ? 'OUTFLOW' : 'INFLOW',
    frequency: found.frequency,
    averageCents: roundHalfUp(amounts.reduce((sum, cents) => sum + cents, 0) / amounts.length),
    lastCents: Math.abs(last.amountCents),
    firstDate: first.date,
    lastDate: last.date,
    predictedNextDate,
    missingSince,
    chargeIds: charges.map((charge) => charge.id),
    plaidStatus: missing ? 'TOMBSTONED' : mature ? 'MATURE' : 'EARLY_DETECTION',
  };
}

/**
 * Expected dates of a stream from its next date through `end`, stepping by its frequency; a
 * monthly or yearly stream keeps to the day of the month of its last charge (`lastDate`).
 */
export function expectedDates(
  stream: { predictedNextDate: string | null; frequency: Frequency; lastDate?: string; chargeDates?: readonly string[] },
  end: string,
): string[] {
  const dates: string[] = [];
  const days = stream.frequency === 'SEMI_MONTHLY' && stream.chargeDates ? semiMonthlyDays(stream.chargeDates) : undefined;
  const monthDay = monthDayOf(stream.lastDate ?? stream.predictedNextDate ?? '2000-01-01');
  for (let date = stream.predictedNextDate; date !== null && date <= end; date = nextDate(date, stream.frequency, days, monthDay)) {
    dates.push(date);
    if (dates.length > 400) break;
  }
  return dates;
}

export const monthlyCentsOf = (averageCents: number, frequency: Frequency) => roundHalfUp(averageCents * MONTHLY_FACTOR[frequency]);

export interface FlagInput {
  lifecycle: Lifecycle;
  cancelEffective: string | null;
  cancelledAt: string | null;
  firstDate: string;
  missingSince: string | null;
  /** Charges oldest first. */
  charges: ReadonlyArray<Pick<Charge, 'date' | 'amountCents'>>;
  dismissedFlags: readonly string[];
}

/** Every flag a stream can raise; only these can be dismissed. */
export const FLAG_KEYS: readonly string[] = ['zombie', 'price_increased', 'trial_converted', 'ending_soon', 'dormant', 'new_stream'];

/** Days a stream counts as new, and how close a cancellation must be to count as ending soon. */
export const NEW_STREAM_DAYS = 60;
export const ENDING_SOON_DAYS = 14;

/**
 * The flags a stream raises today, most severe first: still charging after the cancellation
 * date (alert); a fixed price that went up with the latest charge (warn); a first charge under a
 * fifth of the usual amount (warn, a trial that converted); a cancellation taking effect within
 * 14 days (info); missing charges (info); first seen within 60 days (info).
 */
export function flagsOf(stream: FlagInput, today: string): Flag[] {
  const keys: Array<[string, Severity]> = [];
  const amounts = stream.charges.map((charge) => Math.abs(charge.amountCents));
  const cutoff = stream.lifecycle === 'ACTIVE' ? null : (stream.cancelEffective ?? stream.cancelledAt?.slice(0, 10) ?? null);
  if (cutoff !== null && stream.charges.some((charge) => charge.date > cutoff)) keys.push(['zombie', 'alert']);
  const n = amounts.length;
  if (n >= 3 && amounts[n - 2] === amounts[n - 3] && amounts[n - 1]! > amounts[n - 2]!) keys.push(['price_increased', 'warn']);
  if (n >= 3 && amounts[0]! * 5 < median(amounts.slice(1))) keys.push(['trial_converted', 'warn']);
  if (
    stream.lifecycle === 'CANCELLING' &&
    stream.cancelEffective !== null &&
    stream.cancelEffective >= today &&
    daysBetween(today, stream.cancelEffective) <= ENDING_SOON_DAYS
  ) {
    keys.push(['ending_soon', 'info']);
  }
  if (stream.missingSince !== null) keys.push(['dormant', 'info']);
  if (daysBetween(stream.firstDate, today) <= NEW_STREAM_DAYS) keys.push(['new_stream', 'info']);
  return keys.map(([key, severity]) => ({ key, severity, dismissed: stream.dismissedFlags.includes(key) }));
}

/**
 * Bills of the outgoing streams from today through today + 14 days: a stream counts while it is
 * not missing, not cancelled and has a next date. Weekly and every-two-weeks streams give every
 * date in the window, other frequencies only their next date; a cancelling stream stops after
 * its cancellation date (the last charge expected). Ordered by date, then larger amount first.
 */
export interface BillSource {
  id: string;
  label: string;
  direction: Direction;
  frequency: Frequency;
  averageCents: number;
  predictedNextDate: string | null;
  missingSince: string | null;
  lifecycle: Lifecycle;
  cancelEffective: string | null;
}

export const BILL_WINDOW_DAYS = 14;

export function billsOf(streams: readonly BillSource[], today: string): { bills: Bill[]; windowEnd: string } {
  const windowEnd = addDays(today, BILL_WINDOW_DAYS);
  const bills: Bill[] = [];
  for (const stream of streams) {
    if (stream.direction !== 'OUTFLOW' || stream.missingSince !== null || stream.lifecycle === 'CANCELLED') continue;
    if (stream.predictedNextDate === null) continue;
    const step = stream.frequency === 'WEEKLY' ? 7 : stream.frequency === 'BIWEEKLY' ? 14 : null;
    for (let date = stream.predictedNextDate; date <= windowEnd; date = addDays(date, step ?? 0)) {
      const stopped = stream.lifecycle === 'CANCELLING' && stream.cancelEffective !== null && stream.cancelEffective < date;
      if (date >= today && !stopped) bills.push({ streamId: stream.id, label: stream.label, date, cents: Math.abs(stream.averageCents) });
      if (step === null) break;
    }
  }
  bills.sort((a, b) => byText(a.date, b.date) || b.cents - a.cents);
  return { bills, windowEnd };
}
