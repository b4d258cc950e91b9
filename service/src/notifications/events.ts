import type { FastifyInstance } from 'fastify';
import { emailSender } from '../demo/outbox.js';
import { addDays, localDay } from '../platform/days.js';
import { categoryLabel } from '../money/ledger/money-rules.js';
import { monthLimits, monthSpending } from '../planning/budgets/storage.js';
import { ensureDetected } from '../planning/recurring/storage.js';
import { feedOf } from './feed.js';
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

/** Raises one notification for one member; null when preferences or an earlier notice say not. */
export function raise(app: FastifyInstance, recipient: Recipient, input: Omit<NewNotification, 'userId'>): Notification | null {
  const preference = preferenceOf(app.db, recipient.id, input.kind);
  if (!preference.inApp) return null;
  const notification = insertNotification(app.db, { ...input, userId: recipient.id }, app.now());
  if (!notification) return null;
  feedOf(app)?.deliver(recipient.id, notification);
  if (preference.email) {
    const address = new URL('/notifications', `${app.serviceConfig.clientOrigin}/`);
    address.searchParams.set('open', notification.id);
    emailSender(app.db, app.serviceConfig)(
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
  return notification;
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

export interface Release {
  version: string;
  title: string;
  /** One or two sentences for the bell and the e-mail. */
  summary: string;
  /** The release notes in Markdown, shown in full in the drawer. */
  notes: string;
  /** The release notes' page, if any. */
  link?: string;
}

/** A release was published: every account is told once. Returns how many were told. */
export function publishRelease(app: FastifyInstance, release: Release): number {
  const users = app.db.prepare('SELECT id, email FROM users ORDER BY created_at').all() as Recipient[];
  let told = 0;
  for (const user of users) {
    const notification = raise(app, user, {
      kind: 'RELEASE_NOTES',
      title: release.title,
      body: release.summary,
      detail: release.link ? { markdown: release.notes, link: release.link } : { markdown: release.notes },
      eventKey: `release:${release.version}`,
    });
    if (notification) told += 1;
  }
  return told;
}

/** The checks that depend on the day rather than on a change: bills coming up and budgets in a new month. */
export function sweep(app: FastifyInstance): void {
  const households = app.db.prepare('SELECT id FROM households').pluck().all() as string[];
  for (const householdId of households) {
    raiseDueBills(app, householdId);
    checkBudgets(app, householdId);
  }
}
