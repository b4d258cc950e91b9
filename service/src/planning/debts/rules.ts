// The debts' pure rules: the figures derived from a debt's liability details and the answer's
// order and totals. The service's storage and the client's sample data both use them.

import type { AprSlice, Debt, DebtKind, Debts, StoredPlan } from './schemas.js';

/** The plan of a household that never saved one. */
export const DEFAULT_PLAN: StoredPlan = { strategy: 'AVALANCHE', extraCents: 0, updatedAt: null };

/** The debt kind of an account: its own when known, else guessed from its type and subtype. */
export function kindOf(type: string, subtype: string | null, debtKind: DebtKind | null): DebtKind {
  if (debtKind) return debtKind;
  if (type === 'credit') return 'CREDIT';
  const sub = (subtype ?? '').toLowerCase();
  if (sub.includes('mortgage')) return 'MORTGAGE';
  if (sub.includes('student')) return 'STUDENT';
  if (sub.includes('auto')) return 'AUTO';
  return 'LOAN';
}

/** The loan's own rate; else the purchase rate; else the highest slice rate; else none. */
export function effectiveAprBps(interestRateBps: number | null, aprs: readonly AprSlice[]): number | null {
  if (interestRateBps !== null) return interestRateBps;
  const purchase = aprs.find((slice) => slice.type === 'purchase_apr');
  if (purchase) return purchase.aprBps;
  return aprs.length === 0 ? null : Math.max(...aprs.map((slice) => slice.aprBps));
}

/**
 * The (rate, balance) pairs interest is charged on: the reported slices with a balance; else the
 * effective rate on the whole balance; else none.
 */
export function rateSlices(debt: Pick<Debt, 'aprs' | 'effectiveAprBps' | 'balanceCents'>): Array<{ rateBps: number; balanceCents: number }> {
  const reported = debt.aprs
    .filter((slice) => slice.balanceSubjectToAprCents !== null)
    .map((slice) => ({ rateBps: slice.aprBps, balanceCents: slice.balanceSubjectToAprCents! }));
  if (reported.length > 0) return reported;
  return debt.effectiveAprBps === null ? [] : [{ rateBps: debt.effectiveAprBps, balanceCents: debt.balanceCents }];
}

/** Round half up, as every figure of the answer is rounded. */
const round = (value: number) => Math.floor(value + 0.5);

export function annualInterestCents(debt: Pick<Debt, 'aprs' | 'effectiveAprBps' | 'balanceCents'>): number | null {
  const slices = rateSlices(debt);
  if (slices.length === 0) return null;
  // Σ rate × balance is an exact integer; one division keeps the rounding exact.
  return round(slices.reduce((sum, slice) => sum + slice.rateBps * slice.balanceCents, 0) / 10_000);
}

/** How much of the original loan is paid off, 0 to 100; null without an original amount above zero. */
export function paydownPercent(originationPrincipalCents: number | null, balanceCents: number): number | null {
  if (originationPrincipalCents === null || originationPrincipalCents <= 0) return null;
  const percent = ((originationPrincipalCents - balanceCents) / originationPrincipalCents) * 100;
  return Math.min(100, Math.max(0, percent));
}

/** The balance-weighted rate over every slice with a balance above zero; null without one. */
export function weightedAprBps(debts: ReadonlyArray<Pick<Debt, 'aprs' | 'effectiveAprBps' | 'balanceCents'>>): number | null {
  let weighted = 0;
  let balance = 0;
  for (const debt of debts) {
    for (const slice of rateSlices(debt)) {
      if (slice.balanceCents <= 0) continue;
      weighted += slice.rateBps * slice.balanceCents;
      balance += slice.balanceCents;
    }
  }
  return balance === 0 ? null : round(weighted / balance);
}

/** A debt's stored details, without the figures derived from them. */
export type DebtFields = Omit<Debt, 'effectiveAprBps' | 'paydownPercent' | 'annualInterestCents'>;

/** The debt with its derived figures: effective rate, paydown and a year's interest. */
export function debtOf(fields: DebtFields): Debt {
  const effective = effectiveAprBps(fields.interestRateBps, fields.aprs);
  return {
    ...fields,
    effectiveAprBps: effective,
    paydownPercent: paydownPercent(fields.originationPrincipalCents, fields.balanceCents),
    annualInterestCents: annualInterestCents({ aprs: fields.aprs, effectiveAprBps: effective, balanceCents: fields.balanceCents }),
  };
}

/**
 * The debts answer on `today`: the debts highest effective rate first (unknown rates last), then
 * larger balance, then name; their total, weighted rate, monthly minimum and next due payment.
 */
export function debtsAnswer(list: readonly Debt[], today: string, plan: StoredPlan): Debts {
  const debts = [...list].sort(
    (a, b) =>
      (b.effectiveAprBps ?? -1) - (a.effectiveAprBps ?? -1) ||
      b.balanceCents - a.balanceCents ||
      a.name.localeCompare(b.name) ||
      (a.accountId < b.accountId ? -1 : 1),
  );
  const minimums = debts.filter((debt) => debt.minimumPaymentCents !== null);
  const upcoming = debts
    .filter((debt) => debt.nextDueDate !== null && debt.nextDueDate >= today)
    .sort((a, b) => (a.nextDueDate! < b.nextDueDate! ? -1 : a.nextDueDate! > b.nextDueDate! ? 1 : 0))[0];
  return {
    today,
    totalCents: debts.reduce((sum, debt) => sum + debt.balanceCents, 0),
    weightedAprBps: weightedAprBps(debts),
    monthlyMinimumCents: minimums.length === 0 ? null : minimums.reduce((sum, debt) => sum + debt.minimumPaymentCents!, 0),
    nextDue: upcoming
      ? { accountId: upcoming.accountId, name: upcoming.name, date: upcoming.nextDueDate!, amountCents: upcoming.minimumPaymentCents }
      : null,
    debts,
    plan,
  };
}
