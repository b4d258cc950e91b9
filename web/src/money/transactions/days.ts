// Day groups of the ledger and their headings.

import { addDays, MONTH_NAMES } from '../../app/format';
import { weekdayOf } from './range';
import type { Transaction } from './types';

export interface DayGroup<T extends Pick<Transaction, 'date' | 'amountCents'> = Transaction> {
  date: string;
  rows: T[];
  /** Sum of the rows' amounts. */
  totalCents: number;
}

/** Rows grouped by date, groups in the order their dates first occur. */
export function groupByDay<T extends Pick<Transaction, 'date' | 'amountCents'>>(
  rows: readonly T[],
): DayGroup<T>[] {
  const groups = new Map<string, DayGroup<T>>();
  for (const row of rows) {
    let group = groups.get(row.date);
    if (!group) {
      group = { date: row.date, rows: [], totalCents: 0 };
      groups.set(row.date, group);
    }
    group.rows.push(row);
    group.totalCents += row.amountCents;
  }
  return [...groups.values()];
}

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;

/**
 * "Today", "Yesterday", or the short weekday, month and day ("Wed · Mar 4"), with the year when
 * it is not the current one ("Wed · Mar 4, 2025"). `today` is the local calendar day.
 */
export function dayHeading(day: string, today: string): string {
  if (day === today) return 'Today';
  if (day === addDays(today, -1)) return 'Yesterday';
  const month = (MONTH_NAMES[Number(day.slice(5, 7)) - 1] ?? '').slice(0, 3);
  const year = day.slice(0, 4);
  const text = `${WEEKDAYS[weekdayOf(day)] ?? ''}, ${month} ${String(Number(day.slice(8, 10)))}${
    year === today.slice(0, 4) ? '' : `, ${year}`
  }`;
  return text.replace(', ', ' · ');
}
