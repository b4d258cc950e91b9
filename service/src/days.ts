/**
 * Calendar days as "YYYY-MM-DD" texts. The service runs on the user's own machine, so "today"
 * is the local calendar day of the service's clock, the same day the client counts from.
 */

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

/** The local calendar day of an instant (ms since the epoch). */
export function localDay(ms: number): string {
  const date = new Date(ms);
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function toUtc(day: string): Date {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number];
  return new Date(Date.UTC(year, month - 1, date));
}

function fromUtc(date: Date): string {
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

export function addDays(day: string, days: number): string {
  const date = toUtc(day);
  date.setUTCDate(date.getUTCDate() + days);
  return fromUtc(date);
}

/** Whole days from `from` to `to` (negative when `to` is earlier). */
export function daysBetween(from: string, to: string): number {
  return Math.round((toUtc(to).getTime() - toUtc(from).getTime()) / 86_400_000);
}

/** Every day from `from` to `to`, both included; empty when `to` is earlier. */
export function eachDay(from: string, to: string): string[] {
  const days: string[] = [];
  for (let day = from; day <= to; day = addDays(day, 1)) days.push(day);
  return days;
}

/** Day of the month (1 to 31). */
export function dayOfMonth(day: string): number {
  return Number(day.slice(8, 10));
}

/** The last day of the month of `day` (28 to 31). */
export function lastDayOfMonth(day: string): number {
  const date = toUtc(day);
  return new Date(Date.UTC(date.getUTCFullYear(), date.getUTCMonth() + 1, 0)).getUTCDate();
}

/** 0 for Sunday to 6 for Saturday. */
export function weekday(day: string): number {
  return toUtc(day).getUTCDay();
}

/** True for a "YYYY-MM-DD" text that names a real calendar day ("2024-02-30" does not). */
export function isCalendarDay(text: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) return false;
  return fromUtc(toUtc(text)) === text;
}
