// Day headings and dates of the notification lists.

import { addDays, localDateKey, shortDate } from '../app/format';

/** "Today", "Yesterday", else the short month and day, for a creation moment seen on `today`. */
export function dayHeading(createdAt: string, today: string): string {
  const day = localDateKey(createdAt);
  if (day >= today) return 'Today';
  if (day === addDays(today, -1)) return 'Yesterday';
  return shortDate(day);
}

/** Rows in list order under their headings; consecutive rows with one heading share it. */
export function byDay<T extends { createdAt: string }>(rows: readonly T[], today: string): Array<{ heading: string; rows: T[] }> {
  const sections: Array<{ heading: string; rows: T[] }> = [];
  for (const row of rows) {
    const heading = dayHeading(row.createdAt, today);
    const last = sections[sections.length - 1];
    if (last?.heading === heading) last.rows.push(row);
    else sections.push({ heading, rows: [row] });
  }
  return sections;
}

/** "Mar 5, 2026". */
export function longDate(moment: string): string {
  return new Date(moment).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
}
