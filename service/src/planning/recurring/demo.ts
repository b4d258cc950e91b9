/**
 * The demo household's planning data: a few more subscriptions and a side income (so that every
 * kind of stream and flag shows), its streams with lifecycle marks of each kind, and a year of
 * daily balance records. Runs inside the demo seed's transaction, after its transactions.
 */
import { randomUUID } from 'node:crypto';
import type { Db } from '../../platform/db.js';
import { addDays, localDay, weekday } from '../../platform/days.js';
import { merchantKeyOf, seededRandom, DEMO_SEED_PREFIX } from '../../demo/transaction-generator.js';
import { addMonths } from './rules.js';
import { detectHouseholdStreams, setLifecycle } from './storage.js';

/** Purchases of the last days are still pending, as the bank shows them. */
const PENDING_DAYS = 3;

interface DemoCharge {
  account: string;
  merchant: string;
  descriptor: string;
  detailed: string;
  date: string;
  amountCents: number;
}

/** Monthly dates on `day` of the month, from `months` months back through `last`. */
function monthly(today: string, last: string, day: number, months: number): string[] {
  const dates: string[] = [];
  for (let back = months; back >= 0; back--) {
    const date = addMonths(`${today.slice(0, 8)}01`, -back, day);
    if (date <= last) dates.push(date);
  }
  return dates;
}

function demoCharges(today: string): DemoCharge[] {
  const card = 'Platypus Rewards Card';
  const charges: DemoCharge[] = [];
  const add = (account: string, merchant: string, descriptor: string, detailed: string, dates: string[], amount: (index: number, count: number) => number) =>
    dates.forEach((date, index) => charges.push({ account, merchant, descriptor, detailed, date, amountCents: amount(index, dates.length) }));

  // A streaming service that put its price up with the latest charge.
  add(card, 'Hulu', 'HULU 877-8244858', 'ENTERTAINMENT_TV_AND_MOVIES', monthly(today, today, 14, 11), (i, n) => (i >= n - 1 ? -1799 : -1499));
  // A trial that turned into the full price.
  add(card, 'Peacock', 'PEACOCKTV', 'ENTERTAINMENT_TV_AND_MOVIES', monthly(today, today, 3, 3).slice(-4), (i) => (i === 0 ? -199 : -1199));
  // One newspaper, paid monthly on the card and yearly (for its cooking app) from checking.
  add(card, 'The New York Times', 'NYTIMES DIGITAL', 'GENERAL_SERVICES_OTHER_GENERAL_SERVICES', monthly(today, today, 22, 11), () => -1700);
  add('Everyday Checking', 'The New York Times', 'NYTIMES COOKING ANNUAL', 'GENERAL_SERVICES_OTHER_GENERAL_SERVICES', [addDays(today, -362), addDays(today, -10)], () => -4000);
  // Side income paid out every other Friday, started a few weeks ago.
  const fridays: string[] = [];
  let friday = addDays(today, -1);
  while (weekday(friday) !== 5) friday = addDays(friday, -1);
  for (let date = friday; date > addDays(today, -50); date = addDays(date, -14)) fridays.unshift(date);
  add('Joint Checking', 'Etsy', 'ETSY PAYOUT', 'INCOME_OTHER_INCOME', fridays, (i) => {
    const random = seededRandom(`${DEMO_SEED_PREFIX}etsy|${i}`);
    return 8000 + Math.floor(random() * 8000);
  });
  return charges;
}

export function seedDemoPlanning(db: Db, householdId: string, now: number): void {
  const today = localDay(now);
  const accountId = (name: string) =>
    db.prepare('SELECT id FROM accounts WHERE household_id = ? AND name = ?').pluck().get(householdId, name) as string;
  const insert = db.prepare(
    `INSERT INTO transactions (id, household_id, account_id, origin, plaid_transaction_id, date, amount_cents, name,
                               merchant_name, merchant_key, plaid_category, plaid_category_detailed, pending, created_at)
     VALUES (?, ?, ?, 'PLAID', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  const at = new Date(now).toISOString();
  for (const charge of demoCharges(today)) {
    const primary = charge.detailed.startsWith('GENERAL_SERVICES') ? 'GENERAL_SERVICES' : charge.detailed.split('_')[0]!;
    insert.run(
      randomUUID(),
      householdId,
      accountId(charge.account),
      `demo-plan-${randomUUID()}`,
      charge.date,
      charge.amountCents,
      charge.descriptor,
      charge.merchant,
      merchantKeyOf(charge.merchant),
      primary,
      charge.detailed,
      charge.date > addDays(today, -PENDING_DAYS) ? 1 : 0,
      at,
    );
  }

  detectHouseholdStreams(db, householdId, now, today);

  const stream = (account: string, merchantKey: string) =>
    db
      .prepare('SELECT id, last_date AS lastDate FROM recurring_streams WHERE household_id = ? AND account_id = ? AND merchant_key = ?')
      .get(householdId, accountId(account), merchantKey) as { id: string; lastDate: string } | undefined;
  // Cancelled on the site, yet it still charges.
  const spotify = stream('Joint Checking', 'spotify');
  if (spotify) {
    setLifecycle(db, householdId, spotify.id, { lifecycle: 'CANCELLED', cancelEffective: addDays(today, -40), cancelNote: 'Cancelled in the app, confirmation #SP-20417' }, now);
  }
  // Ends with the next charge or so.
  const gym = stream('Everyday Checking', 'crunch-fitness');
  if (gym) {
    setLifecycle(db, householdId, gym.id, { lifecycle: 'CANCELLING', cancelEffective: addDays(today, 10), cancelNote: 'Membership ends after one more month' }, now);
  }
  // Cancelled for good: nothing charged since.
  const internet = stream('Share Checking', 'comcast-xfinity');
  if (internet) setLifecycle(db, householdId, internet.id, { lifecycle: 'CANCELLED', cancelEffective: internet.lastDate, cancelNote: null }, now);
}
