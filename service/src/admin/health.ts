import type { Db } from '../platform/db.js';
import { DEFAULT_PREFERENCES } from '../notifications/kinds.js';
import { releaseEventKey } from '../notifications/events.js';
import { recentSignups } from './users.js';
import { DEFAULT_PAGE_SIZE, decodeCursor, pageOf } from './paging.js';
import {
  ITEM_STATUSES,
  type ItemAttention,
  type Overview,
  type ProblemItem,
  type ReleaseAudience,
  type ReleaseList,
  type ReleaseListQuery,
  type SystemHealth,
} from './schemas.js';

const DAY_MS = 24 * 60 * 60 * 1000;
/** Rows of the overview's recent sign-ups. */
export const RECENT_SIGNUPS = 10;
/** Bank connections the overview lists as needing attention; the system page lists up to PROBLEM_LIMIT. */
export const ATTENTION_ITEMS = 10;
export const PROBLEM_LIMIT = 100;

const iso = (ms: number) => new Date(ms).toISOString();

/** Bank connections that are not active, the longest-standing first (since: their last good sync). */
function problemItems(db: Db, limit: number): ProblemItem[] {
  return db
    .prepare(
      `SELECT p.institution_name AS institutionName, p.household_id AS householdId, h.name AS householdName, p.status,
              COALESCE(p.last_synced_at, p.created_at) AS since, p.consent_expires_at AS consentExpiresAt
         FROM plaid_items p JOIN households h ON h.id = p.household_id
        WHERE p.status != 'ACTIVE'
        ORDER BY since, p.id LIMIT ?`,
    )
    .all(limit) as ProblemItem[];
}

/** The console's first page: the figures, the newest accounts, the invite funnel and what needs a look. */
export function overview(db: Db, now: number): Overview {
  const weekAgo = iso(now - 7 * DAY_MS);
  const counts = db
    .prepare(
      `SELECT (SELECT COUNT(*) FROM users) AS users,
              (SELECT COUNT(*) FROM users WHERE created_at > ?) AS usersThisWeek,
              (SELECT COUNT(*) FROM households) AS households,
              (SELECT COUNT(*) FROM households WHERE created_at > ?) AS householdsThisWeek,
              (SELECT COUNT(*) FROM waitlist WHERE invited_at IS NULL) AS waitlist,
              (SELECT MIN(created_at) FROM waitlist WHERE invited_at IS NULL) AS oldestWaitingAt`,
    )
    .get(weekAgo, weekAgo) as Overview['counts'];
  const at = iso(now);
  const funnel = db
    .prepare(
      `SELECT COALESCE(SUM(revoked_at IS NULL AND used_at IS NOT NULL), 0) AS accepted,
              COALESCE(SUM(revoked_at IS NULL AND used_at IS NULL AND expires_at > ?), 0) AS pending,
              COALESCE(SUM(revoked_at IS NULL AND used_at IS NULL AND expires_at <= ?), 0) AS expired,
              COALESCE(SUM(revoked_at IS NOT NULL), 0) AS revoked
         FROM invites WHERE created_at > ?`,
    )
    .get(at, at, iso(now - 30 * DAY_MS)) as Overview['funnel'];
  const expiring = db
    .prepare('SELECT COUNT(*) FROM invites WHERE revoked_at IS NULL AND used_at IS NULL AND expires_at > ? AND expires_at <= ?')
    .pluck()
    .get(at, iso(now + DAY_MS)) as number;
  const attention: Overview['attention'] = problemItems(db, ATTENTION_ITEMS).map(
    (item): ItemAttention => ({
      kind: 'item',
      institutionName: item.institutionName,
      status: item.status,
      householdId: item.householdId,
      householdName: item.householdName,
      since: item.since,
    }),
  );
  if (expiring > 0) attention.push({ kind: 'invites', count: expiring });
  return { counts, recentSignups: recentSignups(db, RECENT_SIGNUPS), funnel, attention };
}

/** Bank connections by status, those with problems, and the services the system depends on. */
export function systemHealth(db: Db, now: number): SystemHealth {
  const byStatus = Object.fromEntries(ITEM_STATUSES.map((status) => [status, 0])) as SystemHealth['items']['byStatus'];
  const grouped = db.prepare('SELECT status, COUNT(*) AS n FROM plaid_items GROUP BY status').all() as Array<{
    status: keyof typeof byStatus;
    n: number;
  }>;
  let total = 0;
  for (const { status, n } of grouped) {
    byStatus[status] = n;
    total += n;
  }
  const services = db
    .prepare(
      `SELECT (SELECT MAX(last_synced_at) FROM plaid_items) AS lastSyncAt,
              (SELECT created_at FROM email_events ORDER BY id DESC LIMIT 1) AS lastEmailEventAt,
              (SELECT COUNT(*) FROM email_events WHERE kind = 'bounced' AND created_at > ?) AS bounces24h`,
    )
    .get(iso(now - DAY_MS)) as SystemHealth['services'];
  return { items: { total, byStatus, problems: problemItems(db, PROBLEM_LIMIT) }, services };
}

interface ReleaseRow {
  seq: number;
  id: string;
  version: string;
  title: string;
  markdown: string;
  link: string | null;
  publishedAt: string;
  publishedBy: string | null;
  reach: number;
}

/** Published releases, newest first. */
export function listReleases(db: Db, query: ReleaseListQuery): ReleaseList {
  const limit = query.limit ?? DEFAULT_PAGE_SIZE;
  const cursor = decodeCursor('releases', query.after);
  const rows = db
    .prepare(
      `SELECT r.seq, r.id, r.version, r.title, r.markdown, r.link, r.published_at AS publishedAt, u.email AS publishedBy, r.reach
         FROM releases r LEFT JOIN users u ON u.id = r.published_by
        ${cursor ? 'WHERE r.seq < ?' : ''} ORDER BY r.seq DESC LIMIT ?`,
    )
    .all(...(cursor ? [Number(cursor.key)] : []), limit + 1) as ReleaseRow[];
  const page = pageOf(rows, limit, 'releases', (row) => row.seq, (row) => row.id);
  return { rows: page.rows.map(({ seq: _seq, ...release }) => release), next: page.next };
}

const RELEASE_DEFAULT = DEFAULT_PREFERENCES.find((preference) => preference.kind === 'RELEASE_NOTES')!;

/**
 * Who a version would reach: the accounts that get release notes in the app, those of them that
 * also get them by e-mail, and those of them that have this version already.
 */
export function releaseAudience(db: Db, version: string): ReleaseAudience {
  return db
    .prepare(
      `SELECT COUNT(*) AS users, COALESCE(SUM(COALESCE(p.email, ?)), 0) AS emails,
              COALESCE(SUM(EXISTS (SELECT 1 FROM notifications n WHERE n.user_id = u.id AND n.event_key = ?)), 0) AS held
         FROM users u LEFT JOIN notification_preferences p ON p.user_id = u.id AND p.kind = 'RELEASE_NOTES'
        WHERE COALESCE(p.in_app, ?) = 1`,
    )
    .get(RELEASE_DEFAULT.email ? 1 : 0, releaseEventKey(version), RELEASE_DEFAULT.inApp ? 1 : 0) as ReleaseAudience;
}
