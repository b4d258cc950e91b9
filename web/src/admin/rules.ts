// The console's pure rules: labels, dates and times in its own wording, sorting, the release
// summary and the default version of a new release.

/** An audit action as people read it: "Invite sent"; a published release reads "Published release". */
export function actionLabel(action: string): string {
  if (action === 'RELEASE_PUBLISHED') return 'Published release';
  const words = action.toLowerCase().replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

// The service's own lists of audit actions and target types: the filters offer exactly those.
export { AUDIT_ACTIONS, AUDIT_TARGET_TYPES as TARGET_TYPES } from '@service/admin/schemas';

/** The console page an audit target links to. */
export function targetHref(targetType: string, targetId: string): string | null {
  switch (targetType) {
    case 'USER':
      return `/admin/users?id=${encodeURIComponent(targetId)}`;
    case 'HOUSEHOLD':
      return `/admin/households?id=${encodeURIComponent(targetId)}`;
    case 'INVITE':
      return '/admin/invites';
    case 'WAITLIST':
      return '/admin/waitlist';
    case 'RELEASE':
      return '/admin/releases';
    default:
      return null;
  }
}

/** "1 bank connection", "3 bank connections". */
export function plural(n: number, word: string): string {
  return `${count(n)} ${word}${n === 1 ? '' : 's'}`;
}

const grouping = new Intl.NumberFormat('en-US');

/** A count with en-US grouping. */
export function count(n: number): string {
  return grouping.format(n);
}

const shortFormat = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
});
const fullFormat = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});
const longFormat = new Intl.DateTimeFormat('en-US', {
  weekday: 'long',
  month: 'long',
  day: 'numeric',
  year: 'numeric',
});

type When = string | number | Date | null | undefined;

function toDate(when: When): Date | null {
  if (when === null || when === undefined || when === '') return null;
  const date = when instanceof Date ? when : new Date(when);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "Dec 12, 2026", or "—" when missing. */
export function formatDate(when: When): string {
  const date = toDate(when);
  return date ? shortFormat.format(date) : '—';
}

/** "Dec 12, 2026, 3:04 PM", or "—" when missing: the tooltip of a relative time. */
export function formatDateTime(when: When): string {
  const date = toDate(when);
  return date ? fullFormat.format(date) : '—';
}

/** "Saturday, December 12, 2026". */
export function formatLongDate(when: Date): string {
  return longFormat.format(when);
}

/** "5 min ago" (at least 1), "3h ago", "Yesterday", else the date; "—" when missing. */
export function relativeTime(when: When, now: number = Date.now()): string {
  const date = toDate(when);
  if (!date) return '—';
  const elapsed = now - date.getTime();
  if (elapsed < 3_600_000) return `${String(Math.max(1, Math.floor(elapsed / 60_000)))} min ago`;
  if (elapsed < 86_400_000) return `${String(Math.floor(elapsed / 3_600_000))}h ago`;
  if (elapsed < 172_800_000) return 'Yesterday';
  return formatDate(date);
}

/** Whole days from `when` to `now`, rounded down. */
export function daysSince(when: When, now: number = Date.now()): number | null {
  const date = toDate(when);
  return date ? Math.max(0, Math.floor((now - date.getTime()) / 86_400_000)) : null;
}

export type SortDir = 'asc' | 'desc';
export interface Sort<K extends string> {
  sort: K;
  dir: SortDir;
}

/** The sort the address asks for, or the page's default where it names no sortable column or direction. */
export function readSort<K extends string>(
  sort: string | null,
  dir: string | null,
  columns: readonly K[],
  fallback: Sort<K>,
): Sort<K> {
  return {
    sort: columns.find((c) => c === sort) ?? fallback.sort,
    dir: dir === 'asc' || dir === 'desc' ? dir : fallback.dir,
  };
}

/** The sort after clicking `column`'s header: the sorted column flips, another sorts ascending. */
export function nextSort<K extends string>(current: Sort<K>, column: K): Sort<K> {
  if (current.sort === column) return { sort: column, dir: current.dir === 'asc' ? 'desc' : 'asc' };
  return { sort: column, dir: 'asc' };
}

/** The ids "Invite next" invites: the first ten shown (the list is oldest first). */
export function inviteNextIds(rows: readonly { id: string }[]): string[] {
  return rows.slice(0, 10).map((row) => row.id);
}

/** The toasts after inviting from the waitlist. */
export function inviteOutcome(answer: { invited: number; failed: readonly string[] }): {
  success: string | null;
  error: string | null;
} {
  const success = answer.invited > 0 ? `Invited ${count(answer.invited)}.` : null;
  const error = answer.failed.length > 0 ? `Could not invite: ${answer.failed.join(', ')}` : null;
  return { success: success ?? (error ? null : 'No one was invited.'), error };
}

// The inbox line of release notes is the service's own rule, so a preview reads as the sent
// notification will.
export { releaseSummary } from '@service/notifications/summary';

/** Today's local date as YYYY.MM.DD. */
export function versionOfDay(day: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${String(day.getFullYear())}.${pad(day.getMonth() + 1)}.${pad(day.getDate())}`;
}

/** The day's version, or its first free ".n" when a published release already uses it. */
export function defaultVersion(day: Date, taken: readonly string[]): string {
  const base = versionOfDay(day);
  const used = new Set(taken);
  if (!used.has(base)) return base;
  let n = 1;
  while (used.has(`${base}.${String(n)}`)) n += 1;
  return `${base}.${String(n)}`;
}

export interface ReleaseDraft {
  version: string;
  title: string;
  markdown: string;
  link: string;
}

export const DRAFT_KEY = 'fenmor:release-draft';
const EMPTY_DRAFT: ReleaseDraft = { version: '', title: '', markdown: '', link: '' };

/** The stored draft over the empty one; unreadable storage counts as none. */
export function readDraft(storage: Pick<Storage, 'getItem'> = localStorage): ReleaseDraft {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(DRAFT_KEY) ?? 'null');
    if (typeof parsed !== 'object' || parsed === null) return { ...EMPTY_DRAFT };
    const stored = parsed as Record<string, unknown>;
    const text = (key: keyof ReleaseDraft) =>
      typeof stored[key] === 'string' ? stored[key] : EMPTY_DRAFT[key];
    return {
      version: text('version'),
      title: text('title'),
      markdown: text('markdown'),
      link: text('link'),
    };
  } catch {
    return { ...EMPTY_DRAFT };
  }
}

/** Keeps the draft; storage that cannot be written is ignored. */
export function writeDraft(draft: ReleaseDraft | null, storage: Storage = localStorage): void {
  try {
    if (draft) storage.setItem(DRAFT_KEY, JSON.stringify(draft));
    else storage.removeItem(DRAFT_KEY);
  } catch {
    // Nothing to do: the draft lives on in the page.
  }
}
