/**
 * The savings figures: how the pool is allotted to goals in their order, the pool's trend over its
 * recent history, and per goal the projected date, the monthly amount a target date needs and
 * whether the goal is on track. Plain functions over plain values; storage reads what they need.
 */
import { addDays, daysBetween } from '../../platform/days.js';
import type { Goal, PoolAccount, Savings } from './schemas.js';

export type { Goal, PoolAccount, Savings };

/** The average month in days (a 400-year Gregorian cycle). As a fraction: 487 / 16. */
export const DAYS_PER_MONTH = 30.4375;
/** A trend needs at least this many counted days of pool history. */
export const MIN_TREND_DAYS = 30;
/** How far back the pool history reaches, in days before today. */
export const HISTORY_DAYS = 90;
/**
 * The furthest projection given, about a thousand years: a slope of a fraction of a cent a day
 * would otherwise put the date past any calendar.
 */
export const MAX_PROJECTION_DAYS = 365_000;

/** A goal as stored, before its figures are worked out. */
export type GoalInput = Pick<Goal, 'id' | 'name' | 'targetCents' | 'targetDate' | 'position'>;

/** A day of pool history: the sum of every pool account's balance that day. */
export interface PoolPoint {
  date: string;
  cents: number;
}

export interface Trend {
  /** Cents per day, or null when there is no trend. */
  slope: number | null;
  /** Cents per month (the slope over an average month, rounded), or null. */
  observedMonthlyCents: number | null;
  historyDays: number;
}

export interface GoalFigures {
  goals: Goal[];
  allocatedCents: number;
  unallocatedCents: number;
}

/**
 * The least-squares slope through the points (days since the first point, value), in cents per
 * day. Fewer than `MIN_TREND_DAYS` points, or points that all share one day, give no trend.
 * The points must be in ascending date order.
 */
export function poolTrend(points: readonly PoolPoint[]): Trend {
  const historyDays = points.length;
  const none: Trend = { slope: null, observedMonthlyCents: null, historyDays };
  if (historyDays < MIN_TREND_DAYS) return none;
  const first = points[0]!.date;
  const xs = points.map((point) => daysBetween(first, point.date));
  const meanX = xs.reduce((sum, x) => sum + x, 0) / historyDays;
  const meanY = points.reduce((sum, point) => sum + point.cents, 0) / historyDays;
  // Centred sums keep the products small, so large balances lose no precision.
  let sxx = 0;
  let sxy = 0;
  points.forEach((point, i) => {
    const dx = xs[i]! - meanX;
    sxx += dx * dx;
    sxy += dx * (point.cents - meanY);
  });
  if (sxx === 0) return none;
  const slope = sxy / sxx;
  return { slope, observedMonthlyCents: Math.round(slope * DAYS_PER_MONTH), historyDays };
}

/** ceil(remaining / (days / 30.4375)), in integers: remaining × 487 / (16 × days), rounded up. */
function monthlyFor(remainingCents: number, days: number): number {
  const numerator = remainingCents * 487;
  const denominator = 16 * days;
  const whole = Math.floor(numerator / denominator);
  return numerator - whole * denominator > 0 ? whole + 1 : whole;
}

/**
 * Allots the pool to the goals in ascending position, each taking what it can of what is left,
 * and works out each goal's projection from the trend's slope (cents per day).
 */
export function goalFigures(goals: readonly GoalInput[], poolCents: number, slope: number | null, today: string): GoalFigures {
  const ordered = [...goals].sort((a, b) => a.position - b.position);
  let left = Math.max(poolCents, 0);
  let cumulative = 0;
  let allocatedCents = 0;
  const figures = ordered.map((goal): Goal => {
    const allocated = Math.min(left, goal.targetCents);
    left -= allocated;
    allocatedCents += allocated;
    cumulative += goal.targetCents;
    const remainingCents = goal.targetCents - allocated;
    const complete = remainingCents === 0;

    let projectedDate: string | null;
    if (poolCents >= cumulative) projectedDate = today;
    else if (slope === null || slope <= 0) projectedDate = null;
    else {
      const days = Math.ceil((cumulative - poolCents) / slope);
      projectedDate = days <= MAX_PROJECTION_DAYS ? addDays(today, days) : null;
    }

    let requiredMonthlyCents: number | null = null;
    let onTrack: boolean | null = null;
    if (goal.targetDate !== null) {
      const days = daysBetween(today, goal.targetDate);
      requiredMonthlyCents = days <= 0 ? remainingCents : monthlyFor(remainingCents, days);
      if (complete) onTrack = true;
      else if (projectedDate !== null) onTrack = projectedDate <= goal.targetDate;
    }
    return { ...goal, allocatedCents: allocated, remainingCents, complete, requiredMonthlyCents, projectedDate, onTrack };
  });
  return { goals: figures, allocatedCents, unallocatedCents: Math.max(poolCents, 0) - allocatedCents };
}

/**
 * Everything the savings page shows, as of `today`: the pool is the `accounts` marked in it, its
 * trend comes from `history` (the pool's past balances), and the goals' figures from both.
 */
export function savingsFigures(accounts: PoolAccount[], history: readonly PoolPoint[], goals: readonly GoalInput[], today: string): Savings {
  const poolCents = accounts.filter((account) => account.inPool).reduce((sum, account) => sum + account.currentCents, 0);
  const trend = poolTrend(history);
  const figures = goalFigures(goals, poolCents, trend.slope, today);
  return {
    today,
    poolCents,
    accounts,
    goals: figures.goals,
    allocatedCents: figures.allocatedCents,
    unallocatedCents: figures.unallocatedCents,
    observedMonthlyCents: trend.observedMonthlyCents,
    historyDays: trend.historyDays,
  };
}
