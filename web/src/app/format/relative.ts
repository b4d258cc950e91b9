// Relative times. Both take the current time as an optional last argument, for tests.

import { localDateKey, shortDate, type Moment } from './dates';

const toMillis = (moment: Moment) =>
  moment instanceof Date ? moment.getTime() : new Date(moment).getTime();

const SYNC_UNITS: [seconds: number, unit: string][] = [
  [31_536_000, 'year'],
  [2_592_000, 'month'],
  [604_800, 'week'],
  [86_400, 'day'],
  [3_600, 'hour'],
  [60, 'minute'],
];

/**
 * How long ago a connection last synced: "Never synced", "Just now", "1 minute ago",
 * "3 days ago". An unreadable moment counts as never.
 */
export function sinceSync(moment: Moment | null | undefined, now: Moment = Date.now()): string {
  if (moment === null || moment === undefined) return 'Never synced';
  const then = toMillis(moment);
  if (Number.isNaN(then)) return 'Never synced';
  const seconds = Math.round((toMillis(now) - then) / 1000);
  if (seconds < 0) return 'Just now';
  for (const [length, unit] of SYNC_UNITS) {
    if (seconds >= length) {
      const n = Math.floor(seconds / length);
      return `${String(n)} ${unit}${n === 1 ? '' : 's'} ago`;
    }
  }
  return 'Just now';
}

/** "Just now", "5 min ago", "3 h ago", "Yesterday", else the local date ("Mar 5"). */
export function timeAgo(moment: Moment, now: Moment = Date.now()): string {
  const elapsed = toMillis(now) - toMillis(moment);
  if (elapsed < 60_000) return 'Just now';
  if (elapsed < 3_600_000) return `${String(Math.floor(elapsed / 60_000))} min ago`;
  if (elapsed < 86_400_000) return `${String(Math.floor(elapsed / 3_600_000))} h ago`;
  if (elapsed < 172_800_000) return 'Yesterday';
  return shortDate(localDateKey(moment));
}
