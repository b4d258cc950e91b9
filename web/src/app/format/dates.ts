// Calendar days are texts such as "2026-03-05" and months texts such as "2026-03". Day and month
// arithmetic works on the calendar alone (UTC), so time zones and daylight-saving changes never
// move a date.

export const MONTH_NAMES = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
] as const;

const pad2 = (n: number) => String(n).padStart(2, '0');
const pad4 = (n: number) => String(n).padStart(4, '0');

/** A moment as accepted by the date and time helpers. */
export type Moment = Date | string | number;

/** The moment's local calendar date: "2026-03-05". */
export function localDateKey(moment: Moment): string {
  const date = moment instanceof Date ? moment : new Date(moment);
  return `${pad4(date.getFullYear())}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

function parseDay(day: string): [number, number, number] {
  return [Number(day.slice(0, 4)), Number(day.slice(5, 7)), Number(day.slice(8, 10))];
}

/** A UTC date from calendar fields; months and days may overflow (month 13, day 0). */
function utcDate(year: number, monthIndex: number, day: number): Date {
  const date = new Date(0);
  // setUTCFullYear, unlike Date.UTC, keeps years 0 to 99 as they are.
  date.setUTCFullYear(year, monthIndex, day);
  return date;
}

/** The day `n` days after `day` (n may be negative). */
export function addDays(day: string, n: number): string {
  const [year, month, date] = parseDay(day);
  const result = utcDate(year, month - 1, date + n);
  return `${pad4(result.getUTCFullYear())}-${pad2(result.getUTCMonth() + 1)}-${pad2(result.getUTCDate())}`;
}

/** A time range of the pickers; "all" has no start and is handled by its callers. */
export type DateRange = '1m' | '3m' | '1y' | 'all';

const RANGE_DAYS: Record<Exclude<DateRange, 'all'>, number> = { '1m': 30, '3m': 90, '1y': 365 };

/** The first day of a range ending `today` (a day text). */
export function rangeStart(range: Exclude<DateRange, 'all'>, today: string): string {
  return addDays(today, -RANGE_DAYS[range]);
}

/** The month of a day: "2026-03" for "2026-03-05". */
export function monthKey(day: string): string {
  return day.slice(0, 7);
}

/** The month `n` months after `month` (n may be negative). */
export function addMonths(month: string, n: number): string {
  const index = Number(month.slice(0, 4)) * 12 + Number(month.slice(5, 7)) - 1 + n;
  const year = Math.floor(index / 12);
  return `${pad4(year)}-${pad2(index - year * 12 + 1)}`;
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

/** Number of days of a month: 29 for "2024-02". */
export function daysInMonth(month: string): number {
  const year = Number(month.slice(0, 4));
  const m = Number(month.slice(5, 7));
  if (m === 2) return isLeapYear(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(m) ? 30 : 31;
}

/** The day number of a day: 5 for "2026-03-05". */
export function dayOfMonth(day: string): number {
  return Number(day.slice(8, 10));
}

/** First and last day of a month. */
export function monthRange(month: string): { from: string; to: string } {
  return { from: `${month}-01`, to: `${month}-${pad2(daysInMonth(month))}` };
}

/** "Mar 5" for "2026-03-05". */
export function shortDate(day: string): string {
  const [, month, date] = parseDay(day);
  return `${(MONTH_NAMES[month - 1] ?? '').slice(0, 3)} ${String(date)}`;
}

/** "January 2026" for (2026, 0); a month index outside 0 to 11 rolls into the next years. */
export function monthTitle(year: number, monthIndex: number): string {
  const carry = Math.floor(monthIndex / 12);
  return `${MONTH_NAMES[monthIndex - carry * 12] ?? ''} ${String(year + carry)}`;
}
