// The demo household's liability details: rates by balance, minimums, due dates and loan terms
// of its cards and loans, so that the payoff strategies come out differently.

import type { Db } from '../../platform/db.js';
import { addDays } from '../../platform/days.js';
import type { AprSlice, LiabilityFields } from './schemas.js';
import { writeLiability } from './storage.js';

interface DemoLiability {
  name: string;
  liability: (today: string) => LiabilityFields;
  aprs?: AprSlice[];
  lastPayment?: { cents: number; daysAgo: number };
  isOverdue?: boolean;
}

/** The first day of the month after `today`'s. */
const firstOfNextMonth = (today: string) => {
  const [year, month] = [Number(today.slice(0, 4)), Number(today.slice(5, 7))];
  return month === 12 ? `${year + 1}-01-01` : `${today.slice(0, 4)}-${String(month + 1).padStart(2, '0')}-01`;
};

const years = (today: string, n: number) => `${String(Number(today.slice(0, 4)) + n).padStart(4, '0')}${today.slice(4, 7)}-01`;

export const DEMO_LIABILITIES: readonly DemoLiability[] = [
  {
    name: 'Platypus Rewards Card',
    liability: (today) => ({
      kind: 'CREDIT',
      // The rate the Accounts page shows for the card: its purchase rate.
      interestRateBps: 2199,
      minimumPaymentCents: 3_500,
      nextDueDate: addDays(today, 9),
      originationPrincipalCents: null,
      expectedPayoffDate: null,
    }),
    aprs: [
      { type: 'purchase_apr', aprBps: 2199, balanceSubjectToAprCents: 52_420 },
      { type: 'cash_apr', aprBps: 2899, balanceSubjectToAprCents: 16_000 },
    ],
    lastPayment: { cents: 45_611, daysAgo: 8 },
    isOverdue: false,
  },
  {
    name: 'Paisley Cash Back',
    // Its institution's access was revoked before a statement came: no minimum is known.
    liability: () => ({
      kind: 'CREDIT',
      interestRateBps: null,
      minimumPaymentCents: null,
      nextDueDate: null,
      originationPrincipalCents: null,
      expectedPayoffDate: null,
    }),
    aprs: [{ type: 'purchase_apr', aprBps: 2499, balanceSubjectToAprCents: 0 }],
    isOverdue: false,
  },
  {
    name: 'Home Mortgage',
    liability: (today) => ({
      kind: 'MORTGAGE',
      interestRateBps: 612,
      minimumPaymentCents: 206_500,
      nextDueDate: firstOfNextMonth(today),
      originationPrincipalCents: 34_000_000,
      expectedPayoffDate: years(today, 27),
    }),
    lastPayment: { cents: 206_500, daysAgo: 20 },
    isOverdue: false,
  },
  {
    name: 'Car Loan',
    liability: (today) => ({
      kind: 'AUTO',
      interestRateBps: 549,
      minimumPaymentCents: 27_500,
      nextDueDate: addDays(today, 15),
      originationPrincipalCents: 1_800_000,
      expectedPayoffDate: years(today, 3),
    }),
  },
];

/** Sets the liability details of the demo household's debts (found by name). */
export function seedDemoLiabilities(db: Db, householdId: string, today: string): void {
  const find = db.prepare(`SELECT id FROM accounts WHERE household_id = ? AND name = ? AND type IN ('credit', 'loan')`).pluck();
  const addSlice = db.prepare(
    'INSERT INTO account_aprs (account_id, position, type, apr_bps, balance_subject_to_apr_cents) VALUES (?, ?, ?, ?, ?)',
  );
  const facts = db.prepare('UPDATE accounts SET is_overdue = ?, last_payment_cents = ?, last_payment_date = ? WHERE id = ?');
  for (const demo of DEMO_LIABILITIES) {
    const id = find.get(householdId, demo.name) as string | undefined;
    if (!id) continue;
    writeLiability(db, id, demo.liability(today));
    demo.aprs?.forEach((slice, position) => addSlice.run(id, position, slice.type, slice.aprBps, slice.balanceSubjectToAprCents));
    facts.run(
      demo.isOverdue === undefined ? null : demo.isOverdue ? 1 : 0,
      demo.lastPayment?.cents ?? null,
      demo.lastPayment ? addDays(today, -demo.lastPayment.daysAgo) : null,
      id,
    );
  }
}
