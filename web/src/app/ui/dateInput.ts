// The rules of the date field: reading typed dates and laying out a month as calendar weeks.

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

const ISO = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;
const US = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/;

/**
 * A typed date in its canonical form ("2024-03-04"), or null. Takes year-month-day ("2024-3-4")
 * and month/day/year ("3/4/2024"), white space around ignored; the day must exist in the calendar.
 */
export function parseDateText(text: string): string | null {
  const trimmed = text.trim();
  let year: number, month: number, day: number;
  const iso = ISO.exec(trimmed);
  const us = iso ? null : US.exec(trimmed);
  if (iso) [year, month, day] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  else if (us) [month, day, year] = [Number(us[1]), Number(us[2]), Number(us[3])];
  else return null;
  const date = new Date(Date.UTC(year, month - 1, day));
  date.setUTCFullYear(year); // years before 100 are not read as 19xx
  if (
    date.getUTCFullYear() !== year ||
    date.getUTCMonth() !== month - 1 ||
    date.getUTCDate() !== day
  )
    return null;
  return `${pad(year, 4)}-${pad(month)}-${pad(day)}`;
}

/** The text a date field holds after it is left: the canonical form of a date, else the text as typed. */
export function normalizedDateText(text: string): string {
  const canonical = parseDateText(text);
  return canonical !== null && canonical !== text.trim() ? canonical : text;
}

/**
 * A month as calendar weeks from Sunday to Saturday: null for the blank cells before the first
 * day and after the last, otherwise the day's number.
 */
export function monthGrid(year: number, monthIndex: number): Array<Array<number | null>> {
  const first = new Date(Date.UTC(year, monthIndex, 1));
  first.setUTCFullYear(year);
  const lead = first.getUTCDay();
  const last = new Date(Date.UTC(year, monthIndex + 1, 0));
  last.setUTCFullYear(year, monthIndex + 1, 0);
  const days = last.getUTCDate();
  const cells: Array<number | null> = [...Array<null>(lead).fill(null)];
  for (let day = 1; day <= days; day++) cells.push(day);
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: Array<Array<number | null>> = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

/** The day "YYYY-MM-DD" of a year, month index (0 to 11) and day. */
export function dayKey(year: number, monthIndex: number, day: number): string {
  return `${pad(year, 4)}-${pad(monthIndex + 1)}-${pad(day)}`;
}

/** A money direction: "OUT" takes money out of an account (or charges a debt), "IN" puts it in. */
export type Direction = 'OUT' | 'IN';

/** The signed amount of an amount read from a money field: negative for money out. */
export function signedAmount(cents: number, direction: Direction): number {
  return direction === 'OUT' ? -cents : cents;
}

/** The labels of the two directions: an asset's money out and in, a debt's charge and payment. */
export function directionLabels(debt: boolean): Record<Direction, string> {
  return debt ? { OUT: 'Charge', IN: 'Payment' } : { OUT: 'Money out', IN: 'Money in' };
}
