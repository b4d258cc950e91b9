// The working plan: made from the answer, compared with the stored one, edited by the controls.

import { scaleDecimal } from '../../app/format/money';
import { MAX_EXTRA_CENTS } from './payoff';
import type { DebtsResponse, WorkingPlan } from './types';

/** Step of the "−" and "+" buttons and the arrow keys: $25. */
export const EXTRA_STEP_CENTS = 2_500;

/** The quick buttons: +$50, +$100, +$250. */
export const QUICK_EXTRAS_CENTS = [5_000, 10_000, 25_000] as const;

/** The stored plan as a working plan. */
export function storedPlanOf(data: DebtsResponse): WorkingPlan {
  return {
    strategy: data.plan.strategy,
    extraCents: data.plan.extraCents,
    order: data.debts
      .flatMap((debt) =>
        debt.payoffPosition === null ? [] : [{ id: debt.accountId, position: debt.payoffPosition }],
      )
      .sort((a, b) => a.position - b.position)
      .map((debt) => debt.id),
    minimumOnly: data.debts.filter((debt) => debt.minimumOnly).map((debt) => debt.accountId),
  };
}

/** Whether two plans differ: strategy, extra, the order as a sequence, the minimum-only ids as a set. */
export function plansDiffer(a: WorkingPlan, b: WorkingPlan): boolean {
  if (a.strategy !== b.strategy || a.extraCents !== b.extraCents) return true;
  if (a.order.length !== b.order.length || a.order.some((id, i) => id !== b.order[i])) return true;
  const left = new Set(a.minimumOnly);
  const right = new Set(b.minimumOnly);
  return left.size !== right.size || [...left].some((id) => !right.has(id));
}

/** A new order of the positioned debts, followed by the ids of the previous order it leaves out. */
export function reorder(plan: WorkingPlan, positioned: readonly string[]): WorkingPlan {
  const kept = new Set(positioned);
  return { ...plan, order: [...positioned, ...plan.order.filter((id) => !kept.has(id))] };
}

export function toggleMinimumOnly(plan: WorkingPlan, accountId: string): WorkingPlan {
  return plan.minimumOnly.includes(accountId)
    ? { ...plan, minimumOnly: plan.minimumOnly.filter((id) => id !== accountId) }
    : { ...plan, minimumOnly: [...plan.minimumOnly, accountId] };
}

export const clampExtra = (cents: number) => Math.min(MAX_EXTRA_CENTS, Math.max(0, cents));

/**
 * The amount typed in "Extra a month", in cents: "$", commas and white space are ignored and an
 * empty field is 0. Null (keep the last amount) for a negative, non-numeric or too large value.
 */
export function parseExtra(text: string): number | null {
  const rest = text.replace(/[$,\s]/g, '');
  if (rest === '') return 0;
  const cents = scaleDecimal(rest, 2);
  if (cents === null || cents < 0 || cents > MAX_EXTRA_CENTS) return null;
  return cents;
}

/** "250" for 25,000 cents, "12.50" for 1,250. */
export function extraText(cents: number): string {
  return cents % 100 === 0 ? String(cents / 100) : (cents / 100).toFixed(2);
}
