// The forecast section's rules: the "All cash accounts" sum, kinds of events, the event strip's
// places, the balance chart's geometry and the entry dialog's checks.

import { addDays } from '../../app/format';
import { linePath } from '../chart';
import type { AccountForecast, ForecastEvent, ForecastPoint } from './types';

export const FORECAST_DAYS = 30;
export const ALL_ACCOUNTS_ID = 'all';
export const ALL_ACCOUNTS_NAME = 'All cash accounts';

/** The first point with the smallest balance, or null. */
export function lowestOf(points: readonly ForecastPoint[]): ForecastPoint | null {
  let lowest: ForecastPoint | null = null;
  for (const point of points)
    if (lowest === null || point.balanceCents < lowest.balanceCents) lowest = point;
  return lowest;
}

/** Every account summed: balances per date, events by date, amount and id. */
export function allAccounts(accounts: readonly AccountForecast[]): AccountForecast {
  const sums = new Map<string, number>();
  for (const account of accounts) {
    for (const point of account.points)
      sums.set(point.date, (sums.get(point.date) ?? 0) + point.balanceCents);
  }
  const points = [...sums.entries()]
    .sort((a, b) => a[0].localeCompare(b[0]))
    .map(([date, balanceCents]) => ({ date, balanceCents }));
  const events = accounts
    .flatMap((account) => account.events)
    .sort(
      (a, b) =>
        a.date.localeCompare(b.date) || a.amountCents - b.amountCents || a.id.localeCompare(b.id),
    );
  return {
    id: ALL_ACCOUNTS_ID,
    institutionName: '',
    name: ALL_ACCOUNTS_NAME,
    mask: null,
    points,
    events,
    lowest: lowestOf(points),
    undatedSources: accounts.reduce((sum, account) => sum + account.undatedSources, 0),
  };
}

/** The choices of the account select: the sum first when there are two or more accounts. */
export function accountOptions(accounts: readonly AccountForecast[]): AccountForecast[] {
  return accounts.length >= 2 ? [allAccounts(accounts), ...accounts] : [...accounts];
}

export function accountLabel(
  account: Pick<AccountForecast, 'id' | 'institutionName' | 'name' | 'mask'>,
): string {
  if (account.id === ALL_ACCOUNTS_ID) return ALL_ACCOUNTS_NAME;
  const name = account.mask ? `${account.name} ···${account.mask}` : account.name;
  return `${account.institutionName} · ${name}`;
}

export type EventKind = 'predicted' | 'adjusted' | 'planned';

const ADJUSTED_ID = /^[^:]+:\d{4}-\d{2}-\d{2}$/;

/** Predicted (from a stream), adjusted ("<source>:<YYYY-MM-DD>", saved by the user) or planned. */
export function eventKind(event: Pick<ForecastEvent, 'id' | 'manual'>): EventKind {
  if (!event.manual) return 'predicted';
  return ADJUSTED_ID.test(event.id) ? 'adjusted' : 'planned';
}

const dayNumber = (day: string) =>
  Date.UTC(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10))) /
  86_400_000;

export interface StripTick {
  event: ForecastEvent;
  /** 0 to 1 along the strip. */
  offset: number;
  /** Pixels: ticks on one day move apart, leftwards in the second half. */
  shift: number;
  /** Where its pop-up is anchored. */
  anchor: 'left' | 'right' | 'center';
}

export function stripTicks(events: readonly ForecastEvent[], today: string): StripTick[] {
  const seen = new Map<number, number>();
  return events.map((event) => {
    const dayOffset = Math.round(dayNumber(event.date) - dayNumber(today));
    const offset = dayOffset / FORECAST_DAYS;
    const k = seen.get(dayOffset) ?? 0;
    seen.set(dayOffset, k + 1);
    return {
      event,
      offset,
      shift: k === 0 ? 0 : (offset > 0.5 ? -12 : 12) * k,
      anchor: offset < 0.15 ? 'left' : offset > 0.85 ? 'right' : 'center',
    };
  });
}

export const CHART_HEIGHT = 72;
export const CHART_PADDING = 6;

export interface BalanceChart {
  xs: number[];
  ys: number[];
  /** Y of zero, when some balance is below it. */
  zeroY: number | null;
  path: string;
}

/** The balance line: the scale always holds zero. */
export function balanceChart(points: readonly ForecastPoint[], width: number): BalanceChart {
  const balances = points.map((point) => point.balanceCents);
  const low = Math.min(0, ...balances);
  const high = Math.max(0, ...balances);
  const inner = CHART_HEIGHT - 2 * CHART_PADDING;
  const yOf = (b: number) =>
    high === low ? CHART_HEIGHT / 2 : CHART_PADDING + (1 - (b - low) / (high - low)) * inner;
  const n = points.length;
  const xs = points.map((_, i) => (n > 1 ? (i / (n - 1)) * width : 0));
  const ys = balances.map(yOf);
  return {
    xs,
    ys,
    zeroY: balances.some((b) => b < 0) ? yOf(0) : null,
    path: linePath(xs, ys),
  };
}

/** Days an entry may be dated: tomorrow through today + 30. */
export function entryDays(today: string): { min: string; max: string } {
  return { min: addDays(today, 1), max: addDays(today, FORECAST_DAYS) };
}

/** The entry dialog saves a named entry on an allowed day with at least one cent. */
export function canSaveEntry(name: string, date: string, amount: string, today: string): boolean {
  const { min, max } = entryDays(today);
  const cents = Math.round(Number(amount) * 100);
  return (
    name.trim() !== '' &&
    date >= min &&
    date <= max &&
    amount.trim() !== '' &&
    Number.isFinite(cents) &&
    cents > 0
  );
}

/** Labels of the events on one date: three, then "+n". */
export function eventsLine(events: readonly ForecastEvent[], date: string): string {
  const labels = events.filter((event) => event.date === date).map((event) => event.label);
  if (labels.length === 0) return '';
  return (
    labels.slice(0, 3).join(', ') + (labels.length > 3 ? ` +${String(labels.length - 3)}` : '')
  );
}
