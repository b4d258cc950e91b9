import { isCalendarDay } from '../../platform/days.js';

/** The largest amount, either way, that the service records (as a manual transaction's limit). */
export const MAX_AMOUNT_CENTS = 10_000_000_000_000;

export type AmountResult = { cents: number } | { problem: string };

/**
 * A money amount as US statements write it: "1,234.56", "-12.30", "+5", "$7.00", "(12.34)" and
 * "12.34-" for money out, at most two decimals. `decimal` is the decimal mark (OFX files of some
 * banks use ","); thousands separators are only read with ".".
 */
export function parseAmount(text: string, decimal: '.' | ',' = '.'): AmountResult {
  let value = text.trim().replace(/\s+/g, '');
  if (value === '') return { problem: 'has no amount' };
  let negative = false;
  if (/^\(.*\)$/.test(value)) {
    negative = true;
    value = value.slice(1, -1);
  }
  if (value.endsWith('-')) {
    negative = !negative;
    value = value.slice(0, -1);
  }
  if (/^[-+]/.test(value)) {
    if (value.startsWith('-')) negative = !negative;
    value = value.slice(1);
  }
  value = value.replace(/^\$/, '');
  if (/^[-+]/.test(value)) {
    if (value.startsWith('-')) negative = !negative;
    value = value.slice(1);
  }
  const pattern =
    decimal === '.' ? /^(?:\d{1,3}(?:,\d{3})+|\d+)?(?:\.(\d{0,2}))?$/ : /^\d*(?:,(\d{0,2}))?$/;
  const match = pattern.exec(value);
  if (!match || !/\d/.test(value)) {
    return { problem: /[.,]\d{3,}$/.test(value) ? 'has an amount with more than two decimals' : `has an amount Fenmor can't read ("${shorten(text)}")` };
  }
  const [whole = '', fraction = ''] = value.replace(decimal === '.' ? /,/g : /\./g, '').split(decimal);
  const digits = `${whole.replace(/^0+/, '') || '0'}${fraction.padEnd(2, '0')}`;
  if (digits.length > 16) return { problem: 'has an amount beyond what Fenmor can record' };
  const cents = Number(digits);
  if (cents > MAX_AMOUNT_CENTS) return { problem: 'has an amount beyond what Fenmor can record' };
  if (cents === 0) return { problem: 'has an amount of zero' };
  return { cents: negative ? -cents : cents };
}

export type DateOrder = 'MDY' | 'DMY';
export type DateResult = { date: string } | { problem: string };

function canonical(year: number, month: number, day: number): string | null {
  const text = `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
  return isCalendarDay(text) ? text : null;
}

/** A two-digit year: 70 to 99 are the 1900s, the rest the 2000s. */
function fullYear(text: string): number {
  const year = Number(text);
  if (text.length > 2) return year;
  return year >= 70 ? 1900 + year : 2000 + year;
}

/**
 * A statement date: "2024-03-07", "20240307" (OFX, with any time after it), or month, day and year
 * with "/", "-" or "." between them in `order` ("3/7/2024", "03-07-24", and QIF's "3/ 7'24", whose
 * apostrophe marks a year of the 2000s).
 */
export function parseDate(text: string, order: DateOrder = 'MDY'): DateResult {
  const value = text.trim();
  let found: string | null = null;
  let match = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ].*)?$/.exec(value) ?? /^(\d{4})(\d{2})(\d{2})(?:\d{0,6}(?:\.\d+)?)?(?:\[.*\])?$/.exec(value);
  if (match) {
    found = canonical(Number(match[1]), Number(match[2]), Number(match[3]));
  } else if ((match = /^(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*(?:[/.-]|')\s*(\d{2}|\d{4})$/.exec(value))) {
    const first = Number(match[1]);
    const second = Number(match[2]);
    const year = value.includes("'") && match[3]!.length === 2 ? 2000 + Number(match[3]) : fullYear(match[3]!);
    found = order === 'MDY' ? canonical(year, first, second) : canonical(year, second, first);
  }
  if (found !== null) return { date: found };
  return { problem: value === '' ? 'has no date' : `has a date Fenmor can't read ("${shorten(text)}")` };
}

/** At most 40 characters of a text, for a message. */
export function shorten(text: string): string {
  const clean = text.replace(/[\p{Cc}\p{Cs}]/gu, ' ').trim();
  return clean.length > 40 ? `${clean.slice(0, 39)}…` : clean;
}

export const NAME_MAX = 120;

/**
 * A description fit for the ledger: control characters and runs of white space become one space,
 * at most 120 characters. A formula-looking text stays as it is: the export guards spreadsheets.
 */
export function cleanText(text: string, max = NAME_MAX): string {
  const clean = text
    .replace(/[\p{Cc}\p{Cs}\u2028\u2029]/gu, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  const chars = [...clean];
  return chars.length > max ? chars.slice(0, max).join('').trimEnd() : clean;
}
