import { randomUUID } from 'node:crypto';
import type { Db } from '../platform/db.js';
import { DEFAULT_PREFERENCES, GROUP_OF, GROUPS, KINDS, type Group, type Kind, type Preference } from './kinds.js';
import type { ListAnswer, Notification } from './schemas.js';

interface NotificationRow {
  seq: number;
  id: string;
  kind: Kind;
  title: string;
  body: string;
  detail_markdown: string | null;
  detail_link: string | null;
  href: string | null;
  created_at: string;
  read_at: string | null;
}

const COLUMNS = 'seq, id, kind, title, body, detail_markdown, detail_link, href, created_at, read_at';

function toNotification(row: NotificationRow): Notification {
  const notification: Notification = {
    id: row.id,
    kind: row.kind,
    title: row.title,
    body: row.body,
    createdAt: row.created_at,
    readAt: row.read_at,
  };
  if (row.detail_markdown !== null) {
    notification.detail = row.detail_link === null ? { markdown: row.detail_markdown } : { markdown: row.detail_markdown, link: row.detail_link };
  }
  if (row.href !== null) notification.href = row.href;
  return notification;
}

export interface NewNotification {
  userId: string;
  kind: Kind;
  title: string;
  body: string;
  detail?: { markdown: string; link?: string };
  /** The page of the app to open when there is no detail. */
  href?: string;
  /** The event it tells of; a member is told of one event once. */
  eventKey?: string;
}

/** Stores a notification; null when the member was already told of the same event. */
export function insertNotification(db: Db, input: NewNotification, now: number): Notification | null {
  const row = db
    .prepare(
      `INSERT INTO notifications (id, user_id, kind, grp, title, body, detail_markdown, detail_link, href, event_key, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
       ON CONFLICT (user_id, event_key) WHERE event_key IS NOT NULL DO NOTHING
       RETURNING ${COLUMNS}`,
    )
    .get(
      randomUUID(),
      input.userId,
      input.kind,
      GROUP_OF[input.kind],
      input.title,
      input.body,
      input.detail?.markdown ?? null,
      input.detail?.link ?? null,
      input.href ?? null,
      input.eventKey ?? null,
      new Date(now).toISOString(),
    ) as NotificationRow | undefined;
  return row ? toNotification(row) : null;
}

/** Whether the member was already told of an event. */
export function wasTold(db: Db, userId: string, eventKey: string): boolean {
  return db.prepare('SELECT 1 FROM notifications WHERE user_id = ? AND event_key = ?').get(userId, eventKey) !== undefined;
}

export interface ListRequest {
  unreadOnly: boolean;
  group: Group | null;
  /** The `seq` after which the page continues (exclusive), from the previous page's `nextCursor`. */
  cursor: number | null;
  limit: number;
}

export const DEFAULT_PAGE_SIZE = 20;

/** One page of a member's notifications, newest first, with the unread count and the group counts. */
export function listNotifications(db: Db, userId: string, request: ListRequest): ListAnswer {
  const where = ['user_id = ?'];
  const params: Array<string | number> = [userId];
  if (request.unreadOnly) where.push('read_at IS NULL');
  if (request.group !== null) {
    where.push('grp = ?');
    params.push(request.group);
  }
  if (request.cursor !== null) {
    where.push('seq < ?');
    params.push(request.cursor);
  }
  const rows = db
    .prepare(`SELECT ${COLUMNS} FROM notifications WHERE ${where.join(' AND ')} ORDER BY seq DESC LIMIT ?`)
    .all(...params, request.limit + 1) as NotificationRow[];
  const more = rows.length > request.limit;
  const page = more ? rows.slice(0, request.limit) : rows;

  const counts = Object.fromEntries(GROUPS.map((group) => [group, 0])) as Record<Group, number>;
  const grouped = db
    .prepare(`SELECT grp, COUNT(*) AS n FROM notifications WHERE user_id = ?${request.unreadOnly ? ' AND read_at IS NULL' : ''} GROUP BY grp`)
    .all(userId) as Array<{ grp: Group; n: number }>;
  for (const { grp, n } of grouped) counts[grp] = n;

  return {
    items: page.map(toNotification),
    unreadCount: unreadCount(db, userId),
    nextCursor: more ? String(page[page.length - 1]!.seq) : null,
    counts,
  };
}

export function unreadCount(db: Db, userId: string): number {
  return db.prepare('SELECT COUNT(*) FROM notifications WHERE user_id = ? AND read_at IS NULL').pluck().get(userId) as number;
}

/** One of the member's notifications, or null (someone else's is as unknown as a missing one). */
export function findNotification(db: Db, userId: string, id: string): Notification | null {
  const row = db.prepare(`SELECT ${COLUMNS} FROM notifications WHERE id = ? AND user_id = ?`).get(id, userId) as
    | NotificationRow
    | undefined;
  return row ? toNotification(row) : null;
}

/** Stamps the member's unread notifications among `ids` read; other ids are passed over. */
export function markRead(db: Db, userId: string, ids: readonly string[], now: number): void {
  const stamp = db.prepare('UPDATE notifications SET read_at = ? WHERE id = ? AND user_id = ? AND read_at IS NULL');
  const at = new Date(now).toISOString();
  db.transaction(() => {
    for (const id of new Set(ids)) stamp.run(at, id, userId);
  })();
}

export function markAllRead(db: Db, userId: string, now: number): void {
  db.prepare('UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL').run(new Date(now).toISOString(), userId);
}

/** The member's preferences, one row per kind in the kinds' order. */
export function preferencesOf(db: Db, userId: string): Preference[] {
  const stored = new Map(
    (
      db.prepare('SELECT kind, in_app, email FROM notification_preferences WHERE user_id = ?').all(userId) as Array<{
        kind: Kind;
        in_app: number;
        email: number;
      }>
    ).map((row) => [row.kind, { kind: row.kind, inApp: row.in_app === 1, email: row.email === 1 }]),
  );
  return DEFAULT_PREFERENCES.map((fallback) => stored.get(fallback.kind) ?? { ...fallback });
}

export function preferenceOf(db: Db, userId: string, kind: Kind): Preference {
  return preferencesOf(db, userId).find((row) => row.kind === kind)!;
}

/**
 * Stores the rows given (a later row for the same kind wins); kinds not given keep what they
 * had. The e-mail choice is kept as given while in-app is off, though no e-mail goes then.
 */
export function savePreferences(db: Db, userId: string, rows: readonly Preference[]): Preference[] {
  const upsert = db.prepare(
    `INSERT INTO notification_preferences (user_id, kind, in_app, email) VALUES (?, ?, ?, ?)
     ON CONFLICT (user_id, kind) DO UPDATE SET in_app = excluded.in_app, email = excluded.email`,
  );
  db.transaction(() => {
    for (const row of rows) {
      if (!KINDS.includes(row.kind)) continue;
      upsert.run(userId, row.kind, row.inApp ? 1 : 0, row.email ? 1 : 0);
    }
  })();
  return preferencesOf(db, userId);
}
