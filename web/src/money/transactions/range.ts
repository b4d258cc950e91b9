// The custom date range: choosing days on the two-month calendar, the marks of a (previewed)
// range, and its text.

import { addMonths, daysInMonth, monthKey, shortDate } from '../../app/format';
import type { DayRange } from './query';

/**
 * The range after a day is chosen: with no start, or with a complete range, the day starts a new
 * one; a day before the start runs from that day to the old start; otherwise from the start to the
 * day.
 */
export function chooseDay(range: DayRange, day: string): DayRange {
  if (!range.from || range.to) return { from: day, to: '' };
  if (day < range.from) return { from: day, to: range.from };
  return { from: range.from, to: day };
}

export const isCompleteRange = (range: DayRange): boolean => range.from !== '' && range.to !== '';

/** The span the calendar marks: the range, or, with only a start, the start to the hovered day. */
export interface MarkedSpan {
  start: string;
  end: string;
}

export function markedSpan(range: DayRange, hover: string | null): MarkedSpan | null {
  if (!range.from) return null;
  const other = range.to || hover || range.from;
  return other < range.from ? { start: other, end: range.from } : { start: range.from, end: other };
}

export interface DayMark {
  start: boolean;
  end: boolean;
  /** Strictly between the start and the end. */
  inRange: boolean;
}

export function dayMark(day: string, span: MarkedSpan | null): DayMark {
  if (!span) return { start: false, end: false, inRange: false };
  return {
    start: day === span.start,
    end: day === span.end,
    inRange: day > span.start && day < span.end,
  };
}

const yearOf = (day: string) => day.slice(0, 4);

/**
 * "Pick dates"; "Mar 4 → …" with only a start; "Mar 4 – Mar 20" for a range, the years added to
 * both ends when they differ ("Dec 20, 2024 – Jan 3, 2025").
 */
export function rangeText(range: DayRange): string {
  if (!range.from) return 'Pick dates';
  if (!range.to) return `${shortDate(range.from)} → …`;
  if (yearOf(range.from) === yearOf(range.to)) {
    return `${shortDate(range.from)} – ${shortDate(range.to)}`;
  }
  return `${shortDate(range.from)}, ${yearOf(range.from)} – ${shortDate(range.to)}, ${yearOf(range.to)}`;
}

/**
 * The month the popover opens on (the first of its two): the month of the range's start, or of
 * its end, or with no range the month before the current one.
 */
export function anchorMonth(range: DayRange, today: string): string {
  if (range.from) return monthKey(range.from);
  if (range.to) return monthKey(range.to);
  return addMonths(monthKey(today), -1);
}

/** Weekday of a day, 0 for Sunday, counted on the calendar alone. */
export function weekdayOf(day: string): number {
  const date = new Date(0);
  date.setUTCFullYear(
    Number(day.slice(0, 4)),
    Number(day.slice(5, 7)) - 1,
    Number(day.slice(8, 10)),
  );
  return date.getUTCDay();
}

/**
 * A month as weeks from Sunday to Saturday: blank cells (null) before the first day and after the
 * last, so every week has seven cells.
 */
export function monthWeeks(month: string): (string | null)[][] {
  const cells: (string | null)[] = Array.from<null>({ length: weekdayOf(`${month}-01`) }).fill(
    null,
  );
  const count = daysInMonth(month);
  for (let d = 1; d <= count; d++) cells.push(`${month}-${String(d).padStart(2, '0')}`);
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (string | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}
