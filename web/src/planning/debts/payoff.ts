// The payoff simulation: month by month, every debt with a known minimum gets its minimum, the
// extra amount goes to the debts that may take it in strategy order, and (with rollover) the
// minimums of cleared debts join the extra. Pure and synchronous; the page runs it on every edit.

import { addMonths, monthKey } from '../../app/format/dates';
import type { Strategy, WorkingPlan } from './types';
import { STRATEGIES } from './types';

/** The longest simulation: 50 years. */
export const MAX_MONTHS = 600;

/** Highest extra amount a month: one million dollars. */
export const MAX_EXTRA_CENTS = 100_000_000;

/** One debt as the simulation sees it. */
export interface PayoffDebt {
  accountId: string;
  name: string;
  balanceCents: number;
  effectiveAprBps: number | null;
  minimumPaymentCents: number | null;
  /** Index in the working plan's custom order, or null. */
  payoffPosition: number | null;
  minimumOnly: boolean;
}

export type LaneReason = 'clears' | 'does_not_clear' | 'unknown_minimum';

export interface Lane {
  accountId: string;
  /** 1-based place among the debts that can take extra, else null. */
  position: number | null;
  minimumOnly: boolean;
  /** First month the debt received extra. */
  focusFrom: string | null;
  /** First month it received extra while freed minimums were in the pot. */
  boostFrom: string | null;
  /** First-month interest at the starting balance; null without a rate or minimum. */
  monthlyInterestCents: number | null;
  reason: LaneReason;
  clearMonth: string | null;
}

export interface Payment {
  accountId: string;
  minimumCents: number;
  extraCents: number;
  interestCents: number;
  balanceAfterCents: number;
  /** Cleared this month or earlier. */
  cleared: boolean;
}

export interface MonthRecord {
  month: string;
  payments: Payment[];
  paidCents: number;
  interestCents: number;
  balanceAfterCents: number;
}

export interface ThisMonthPayment {
  accountId: string;
  minimumCents: number;
  extraCents: number;
}

export interface PayoffRun {
  /** One per debt, in strategy order. */
  lanes: Lane[];
  interestCents: number;
  paidCents: number;
  debtFreeMonth: string | null;
  thisMonth: ThisMonthPayment[];
  months: MonthRecord[];
}

export interface StrategyOutcome {
  debtFreeMonth: string | null;
  interestCents: number;
  totalPaidCents: number;
}

export interface PlanFigures {
  strategy: Strategy;
  extraCents: number;
  debtFreeMonth: string | null;
  minimumsOnlyMonth: string | null;
  /** Null when minimums alone never clear everything. */
  minimumsOnlyInterestCents: number | null;
  /** Null unless both the plan and minimums alone have a debt-free month. */
  interestAvoidedCents: number | null;
  interestCents: number;
  totalPaidCents: number;
  lanes: Lane[];
  thisMonth: ThisMonthPayment[];
  comparison: Record<Strategy, StrategyOutcome>;
}

/** The months of the plan run and of the minimums-only run, for the timeline and schedule. */
export interface Schedule {
  months: MonthRecord[];
  baseline: MonthRecord[];
}

const rateOf = (debt: PayoffDebt) => debt.effectiveAprBps ?? -1;

const byId = (a: PayoffDebt, b: PayoffDebt) =>
  a.accountId < b.accountId ? -1 : a.accountId > b.accountId ? 1 : 0;

const byName = (a: PayoffDebt, b: PayoffDebt) => a.name.localeCompare(b.name) || byId(a, b);

const STRATEGY_ORDER: Record<Strategy, (a: PayoffDebt, b: PayoffDebt) => number> = {
  AVALANCHE: (a, b) => rateOf(b) - rateOf(a) || b.balanceCents - a.balanceCents || byId(a, b),
  SNOWBALL: (a, b) => a.balanceCents - b.balanceCents || rateOf(b) - rateOf(a) || byId(a, b),
  CUSTOM: (a, b) => {
    if (a.payoffPosition !== null && b.payoffPosition !== null)
      return a.payoffPosition - b.payoffPosition || byId(a, b);
    if (a.payoffPosition !== null) return -1;
    if (b.payoffPosition !== null) return 1;
    return byName(a, b);
  },
};

/**
 * The debts in payoff order: first those with a known minimum that may take extra (by the
 * strategy), then the minimum-only ones with a known minimum, then those without a known minimum
 * (both by name, then account id).
 */
export function orderDebts(
  debts: readonly PayoffDebt[],
  strategy: Strategy,
): {
  ordered: PayoffDebt[];
  /** How many of `ordered` may take extra (they come first). */
  focusCount: number;
  /** How many of `ordered` have a known minimum and are simulated (they come first). */
  simulatedCount: number;
} {
  const focus: PayoffDebt[] = [];
  const minimumOnly: PayoffDebt[] = [];
  const unknown: PayoffDebt[] = [];
  for (const debt of debts) {
    if (debt.minimumPaymentCents === null) unknown.push(debt);
    else if (debt.minimumOnly) minimumOnly.push(debt);
    else focus.push(debt);
  }
  focus.sort(STRATEGY_ORDER[strategy]);
  minimumOnly.sort(byName);
  unknown.sort(byName);
  return {
    ordered: [...focus, ...minimumOnly, ...unknown],
    focusCount: focus.length,
    simulatedCount: focus.length + minimumOnly.length,
  };
}

/** A month's interest on `balanceCents` at `rateBps` a year: 0 without a rate or a balance. */
export function monthlyInterest(balanceCents: number, rateBps: number | null): number {
  if (rateBps === null || balanceCents <= 0) return 0;
  // balance × rate is an exact integer; one division keeps halves exact, and Math.round sends them up.
  return Math.round((balanceCents * rateBps) / 120_000);
}

/**
 * Simulates paying off `debts` from the month of `today`. With `rollover` the unused part of a
 * minimum and the minimums of cleared debts join the extra amount; without it they are dropped.
 */
export function simulate(
  debts: readonly PayoffDebt[],
  strategy: Strategy,
  extraCents: number,
  today: string,
  rollover: boolean,
): PayoffRun {
  const start = monthKey(today);
  const { ordered, focusCount, simulatedCount } = orderDebts(debts, strategy);
  interface State {
    debt: PayoffDebt;
    balance: number;
    minimum: number;
    clearMonth: string | null;
    focusFrom: string | null;
    boostFrom: string | null;
    paidMinimum: number;
    paidExtra: number;
    charged: number;
  }
  const states: State[] = ordered.slice(0, simulatedCount).map((debt) => {
    const balance = Math.max(debt.balanceCents, 0);
    return {
      debt,
      balance,
      minimum: debt.minimumPaymentCents ?? 0,
      clearMonth: balance === 0 ? start : null,
      focusFrom: null,
      boostFrom: null,
      paidMinimum: 0,
      paidExtra: 0,
      charged: 0,
    };
  });
  const focus = states.slice(0, focusCount);
  let open = states.filter((state) => state.balance > 0).length;

  const months: MonthRecord[] = [];
  let freed = 0;
  let totalInterest = 0;
  let totalPaid = 0;
  for (let k = 0; open > 0 && k < MAX_MONTHS; k++) {
    const month = addMonths(start, k);
    let pot = extraCents + (rollover ? freed : 0);
    const boost = rollover && freed > 0;

    for (const state of states) {
      state.paidMinimum = 0;
      state.paidExtra = 0;
      state.charged = 0;
      if (state.balance <= 0) continue;
      const interest = monthlyInterest(state.balance, state.debt.effectiveAprBps);
      state.charged = interest;
      const owed = state.balance + interest;
      const payment = Math.min(state.minimum, owed);
      state.paidMinimum = payment;
      state.balance = owed - payment;
      if (rollover) pot += state.minimum - payment;
      if (state.balance === 0) {
        state.clearMonth = month;
        freed += state.minimum;
        open--;
      }
    }

    for (const state of focus) {
      if (pot <= 0) break;
      if (state.balance <= 0) continue;
      const payment = Math.min(pot, state.balance);
      pot -= payment;
      state.paidExtra = payment;
      state.balance -= payment;
      state.focusFrom ??= month;
      if (boost) state.boostFrom ??= month;
      if (state.balance === 0) {
        state.clearMonth = month;
        freed += state.minimum;
        open--;
      }
    }

    let paid = 0;
    let interest = 0;
    let owed = 0;
    const payments = states.map((state): Payment => {
      paid += state.paidMinimum + state.paidExtra;
      interest += state.charged;
      owed += state.balance;
      return {
        accountId: state.debt.accountId,
        minimumCents: state.paidMinimum,
        extraCents: state.paidExtra,
        interestCents: state.charged,
        balanceAfterCents: state.balance,
        cleared: state.balance === 0,
      };
    });
    totalPaid += paid;
    totalInterest += interest;
    months.push({
      month,
      payments,
      paidCents: paid,
      interestCents: interest,
      balanceAfterCents: owed,
    });
  }

  const lanes: Lane[] = ordered.map((debt, i) => {
    const state = states[i];
    if (!state) {
      return {
        accountId: debt.accountId,
        position: null,
        minimumOnly: debt.minimumOnly,
        focusFrom: null,
        boostFrom: null,
        monthlyInterestCents: null,
        reason: 'unknown_minimum',
        clearMonth: null,
      };
    }
    const clears = state.balance <= 0;
    return {
      accountId: debt.accountId,
      position: i < focusCount ? i + 1 : null,
      minimumOnly: debt.minimumOnly,
      focusFrom: state.focusFrom,
      boostFrom: state.boostFrom,
      monthlyInterestCents:
        debt.effectiveAprBps === null
          ? null
          : monthlyInterest(Math.max(debt.balanceCents, 0), debt.effectiveAprBps),
      reason: clears ? 'clears' : 'does_not_clear',
      clearMonth: clears ? state.clearMonth : null,
    };
  });

  return {
    lanes,
    interestCents: totalInterest,
    paidCents: totalPaid,
    debtFreeMonth: debtFreeMonthOf(lanes, simulatedCount),
    thisMonth: (months[0]?.payments ?? []).map(
      ({ accountId, minimumCents, extraCents: extra }) => ({
        accountId,
        minimumCents,
        extraCents: extra,
      }),
    ),
    months,
  };
}

function debtFreeMonthOf(lanes: readonly Lane[], simulatedCount: number): string | null {
  if (simulatedCount === 0) return null;
  let latest: string | null = null;
  for (const lane of lanes) {
    if (lane.reason === 'unknown_minimum') continue;
    if (lane.clearMonth === null) return null;
    if (latest === null || lane.clearMonth > latest) latest = lane.clearMonth;
  }
  return latest;
}

/** What the simulation needs of a debt record. */
export interface PlanDebt {
  accountId: string;
  name: string;
  balanceCents: number;
  effectiveAprBps: number | null;
  minimumPaymentCents: number | null;
}

/** The debts as the simulation sees them under a working plan. */
export function payoffDebts(debts: readonly PlanDebt[], plan: WorkingPlan): PayoffDebt[] {
  const positions = new Map(plan.order.map((id, index) => [id, index]));
  const minimumOnly = new Set(plan.minimumOnly);
  return debts.map((debt) => ({
    accountId: debt.accountId,
    name: debt.name,
    balanceCents: debt.balanceCents,
    effectiveAprBps: debt.effectiveAprBps,
    minimumPaymentCents: debt.minimumPaymentCents,
    payoffPosition: positions.get(debt.accountId) ?? null,
    minimumOnly: minimumOnly.has(debt.accountId),
  }));
}

const outcomeOf = (run: PayoffRun): StrategyOutcome => ({
  debtFreeMonth: run.debtFreeMonth,
  interestCents: run.interestCents,
  totalPaidCents: run.paidCents,
});

/**
 * The plan's figures and schedule: the plan run (its strategy and extra, rollover on), the
 * minimums-only run (same strategy, no extra, no rollover), and one run for each other strategy.
 */
export function buildPlan(
  debts: readonly PlanDebt[],
  plan: WorkingPlan,
  today: string,
): { figures: PlanFigures; schedule: Schedule } {
  const extra = Math.max(0, plan.extraCents);
  const input = payoffDebts(debts, plan);
  const run = simulate(input, plan.strategy, extra, today, true);
  const minimums = simulate(input, plan.strategy, 0, today, false);
  const comparison = {} as Record<Strategy, StrategyOutcome>;
  for (const strategy of STRATEGIES) {
    comparison[strategy] = outcomeOf(
      strategy === plan.strategy ? run : simulate(input, strategy, extra, today, true),
    );
  }
  const minimumsOnlyMonth = minimums.debtFreeMonth;
  return {
    figures: {
      strategy: plan.strategy,
      extraCents: extra,
      debtFreeMonth: run.debtFreeMonth,
      minimumsOnlyMonth,
      minimumsOnlyInterestCents: minimumsOnlyMonth === null ? null : minimums.interestCents,
      interestAvoidedCents:
        minimumsOnlyMonth !== null && run.debtFreeMonth !== null
          ? minimums.interestCents - run.interestCents
          : null,
      interestCents: run.interestCents,
      totalPaidCents: run.paidCents,
      lanes: run.lanes,
      thisMonth: run.thisMonth,
      comparison,
    },
    schedule: { months: run.months, baseline: minimums.months },
  };
}
