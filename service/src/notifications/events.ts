import { randomUUID } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { emailSender } from '../demo/outbox.js';
import { addDays, localDay } from '../platform/days.js';
import { categoryLabel } from '../money/ledger/money-rules.js';
import { monthLimits, monthSpending } from '../planning/budgets/storage.js';
import { ensureDetected } from '../planning/recurring/storage.js';
import { feedOf } from './feed.js';
import { releaseSummary } from './summary.js';
import { insertNotification, preferenceOf, wasTold, type NewNotification } from './storage.js';
import type { Notification } from './schemas.js';

/**
 * The events that raise notifications. Each tells every member it concerns once (the event's
 * key), as far as the member's preferences allow: stored and sent live while in-app is on, and
 * e-mailed as well while e-mail is on.
 */

interface Recipient {
  id: string;
  email: string;
}

function membersOf(app: FastifyInstance, householdId: string): Recipient[] {
  return app.db
    .prepare('SELECT u.id, u.email FROM household_members m JOIN users u ON u.id = m.user_id WHERE m.household_id = ? ORDER BY m.joined_at')
    .all(householdId) as Recipient[];
}

/** A notification stored for a recipient, waiting to be sent live (and by e-mail when chosen). */
export interface Told {
  recipient: Recipient;
  notification: Notification;
  email: boolean;
}

/** Stores one notification for one member; null when preferences or an earlier notice say not. */
function store(app: FastifyInstance, recipient: Recipient, input: Omit<NewNotification, 'userId'>): Told | null {
  const preference = preferenceOf(app.db, recipient.id, input.kind);
  if (!preference.inApp) return null;
  const notification = insertNotification(app.db, { ...input, userId: recipient.id }, app.now());
  return notification ? { recipient, notification, email: preference.email } : null;
}

/** Sends stored notifications live and by e-mail; run once they are committed. */
export function deliver(app: FastifyInstance, told: readonly Told[]): void {
  const sendEmail = emailSender(app.db, app.serviceConfig);
  for (const { recipient, notification, email } of told) {
    feedOf(app)?.deliver(recipient.id, notification);
    if (!email) continue;
    const address = new URL('/notifications', `${app.serviceConfig.clientOrigin}/`);
    address.searchParams.set('open', notification.id);
    sendEmail(
      app.log,
      {
        to: recipient.email,
        subject: notification.title,
        text: [notification.title, '', notification.body, '', `Open it in Fenmor: ${address.href}`].join('\n'),
        kind: 'notification e-mail',
      },
      app.now(),
    );
  }
}

/** Raises one notification for one member; null when preferences or an earlier notice say not. */
export function raise(app: FastifyInstance, recipient: Recipient, input: Omit<NewNotification, 'userId'>): Notification | null {
  const told = store(app, recipient, input);
  if (told) deliver(app, [told]);
  return told?.notification ?? null;
}

function raiseForHousehold(app: FastifyInstance, householdId: string, input: Omit<NewNotification, 'userId'>, except?: string): void {
  for (const member of membersOf(app, householdId)) if (member.id !== except) raise(app, member, input);
}

const money = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' });
const formatCents = (cents: number) => money.format(cents / 100);
const monthName = (month: string) =>
  new Date(`${month}-01T00:00:00Z`).toLocaleDateString('en-US', { month: 'long', year: 'numeric', timeZone: 'UTC' });
const shortDay = (day: string) => new Date(`${day}T00:00:00Z`).toLocaleDateString('en-US', { month: 'short', day: 'numeric', timeZone: 'UTC' });

/** A sync refused because the bank needs the member to sign in again, or stopped sharing. */
export function noteBankAttention(
  app: FastifyInstance,
  householdId: string,
  item: { id: string; institution_name: string; status: string },
): void {
  const revoked = item.status === 'REVOKED';
  raiseForHousehold(app, householdId, {
    kind: 'BANK_ATTENTION',
    title: `${item.institution_name} needs attention`,
    body: revoked
      ? `${item.institution_name} no longer shares data with Fenmor. Connect it again to keep your accounts current.`
      : `Sign in to ${item.institution_name} again to keep your accounts up to date.`,
    href: '/accounts',
    // Once a day while the connection stays broken.
    eventKey: `bank:${item.id}:${item.status}:${localDay(app.now())}`,
  });
}

/** The share of a limit at which a budget warns, in percent. */
export const BUDGET_WARNING_PERCENT = 80;

/**
 * The household's budgets of the current month against what was spent: each member is told once
 * per budget and month that it reached the warning share, and once that it was passed (a budget
 * passed at one go is only told as passed).
 */
export function checkBudgets(app: FastifyInstance, householdId: string): void {
  const month = localDay(app.now()).slice(0, 7);
  const limits = monthLimits(app.db, householdId, month);
  if (limits.size === 0) return;
  const spend = monthSpending(app.db, householdId, month);
  const members = membersOf(app, householdId);
  for (const [category, limitCents] of limits) {
    const spentCents = spend.get(category) ?? 0;
    const percent = Math.floor((spentCents * 100) / limitCents);
    if (percent < BUDGET_WARNING_PERCENT) continue;
    const key = `budget:${householdId}:${category}:${month}`;
    const over = spentCents > limitCents;
    for (const member of members) {
      if (over) {
        raise(app, member, {
          kind: 'BUDGET_EXCEEDED',
          title: `${categoryLabel(category)} budget exceeded`,
          body: `${formatCents(spentCents)} of ${formatCents(limitCents)} spent in ${monthName(month)}.`,
          href: '/budgets',
          eventKey: `${key}:exceeded`,
        });
      } else if (!wasTold(app.db, member.id, `${key}:exceeded`)) {
        raise(app, member, {
          kind: 'BUDGET_WARNING',
          title: `${categoryLabel(category)} budget at ${percent}%`,
          body: `${formatCents(spentCents)} of ${formatCents(limitCents)} spent in ${monthName(month)}.`,
          href: '/budgets',
          eventKey: `${key}:warning`,
        });
      }
    }
  }
}

/** How many days ahead a bill is announced. */
export const BILL_NOTICE_DAYS = 3;

/** Recurring charges of the household expected within the next three days, each told once. */
export function raiseDueBills(app: FastifyInstance, householdId: string): void {
  const today = localDay(app.now());
  ensureDetected(app.db, householdId, app.now(), today);
  const due = app.db
    .prepare(
      `SELECT s.id, s.label, s.last_cents AS cents, s.predicted_next_date AS date, a.name AS accountName
         FROM recurring_streams s JOIN accounts a ON a.id = s.account_id
        WHERE s.household_id = ? AND s.direction = 'OUTFLOW' AND s.lifecycle = 'ACTIVE' AND s.plaid_status != 'TOMBSTONED'
          AND s.predicted_next_date BETWEEN ? AND ?
        ORDER BY s.predicted_next_date, s.label`,
    )
    .all(householdId, today, addDays(today, BILL_NOTICE_DAYS)) as Array<{ id: string; label: string; cents: number; date: string; accountName: string }>;
  for (const bill of due) {
    const when = bill.date === today ? 'today' : bill.date === addDays(today, 1) ? 'tomorrow' : `on ${shortDay(bill.date)}`;
    raiseForHousehold(app, householdId, {
      kind: 'BILL_DUE',
      title: `${bill.label} is due ${when}`,
      body: `About ${formatCents(bill.cents)} is expected from ${bill.accountName}.`,
      href: '/recurring',
      eventKey: `bill:${bill.id}:${bill.date}`,
    });
  }
}

/** A new member joined: everyone else in the household is told. */
export function noteMemberJoined(app: FastifyInstance, householdId: string, userId: string): void {
  const joined = app.db
    .prepare(
      `SELECT u.name, h.name AS household, m.role FROM household_members m
         JOIN users u ON u.id = m.user_id JOIN households h ON h.id = m.household_id
        WHERE m.household_id = ? AND m.user_id = ?`,
    )
    .get(householdId, userId) as { name: string; household: string; role: string } | undefined;
  if (!joined) return;
  const as = joined.role === 'VIEWER' ? 'a view-only member' : joined.role === 'OWNER' ? 'an owner' : 'a member';
  raiseForHousehold(
    app,
    householdId,
    {
      kind: 'MEMBER_JOINED',
      title: `${joined.name} joined ${joined.household}`,
      body: `${joined.name} joined as ${as}.`,
      href: '/settings/household',
      eventKey: `member:${householdId}:${userId}`,
    },
    userId,
  );
}

export interface NewRelease {
  version: string;
  title: string;
  /** The release notes in Markdown, shown in full in the drawer. */
  notes: string;
  /** The release notes' page, if any. */
  link?: string;
}

/** The event key of a release's notifications: who has one has the version. */
export const releaseEventKey = (version: string) => `release:${version}`;

/**
 * Stores a release and its notification for every account that does not have the version yet and
 * gets release notes in the app. A version is published once: publishing it again keeps its
 * first texts and only reaches accounts that do not have it yet. Run it inside a transaction and
 * `deliver` what it returns once that has committed.
 */
export function storeRelease(
  app: FastifyInstance,
  release: NewRelease,
  publishedBy: string | null,
): { releaseId: string; told: Told[] } {
  const { db } = app;
  db.prepare(
    `INSERT INTO releases (id, version, title, markdown, link, published_at, published_by) VALUES (?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (version) DO NOTHING`,
  ).run(randomUUID(), release.version, release.title, release.notes, release.link ?? null, new Date(app.now()).toISOString(), publishedBy);
  const stored = db.prepare('SELECT id, title, markdown, link FROM releases WHERE version = ?').get(release.version) as {
    id: string;
    title: string;
    markdown: string;
    link: string | null;
  };
  const summary = releaseSummary(stored.markdown);
  const users = db.prepare('SELECT id, email FROM users ORDER BY created_at, id').all() as Recipient[];
  const told: Told[] = [];
  for (const user of users) {
    const one = store(app, user, {
      kind: 'RELEASE_NOTES',
      title: stored.title,
      body: summary,
      detail: stored.link === null ? { markdown: stored.markdown } : { markdown: stored.markdown, link: stored.link },
      eventKey: releaseEventKey(release.version),
    });
    if (one) told.push(one);
  }
  db.prepare('UPDATE releases SET reach = reach + ? WHERE id = ?').run(told.length, stored.id);
  return { releaseId: stored.id, told };
}

/** Publishes a release (see `storeRelease`) and sends it. Returns how many accounts were told. */
export function publishRelease(app: FastifyInstance, release: NewRelease, publishedBy: string | null = null): number {
  const { told } = app.db.transaction(() => storeRelease(app, release, publishedBy))();
  deliver(app, told);
  return told.length;
}

/** The checks that depend on the day rather than on a change: bills coming up and budgets in a new month. */
export function sweep(app: FastifyInstance): void {
  const households = app.db.prepare('SELECT id FROM households').pluck().all() as string[];
  for (const householdId of households) {
    raiseDueBills(app, householdId);
    checkBudgets(app, householdId);
  }
}
