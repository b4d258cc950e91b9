// Chart geometry and figures of the dashboard: the net-worth chart and its sample data, the
// cash-flow chart, the commitments gauge and the pace bar. Plain functions, no React.

import { addDays, formatMoney, MONTH_NAMES, shortDate } from '../../app/format';
import { linePath } from '../chart';
import type { CashFlowMonth, HistoryPoint, HistoryRange } from './types';

export const RANGES: ReadonlyArray<{ key: HistoryRange; label: string; days: number | null }> = [
  { key: '1m', label: '1M', days: 30 },
  { key: '3m', label: '3M', days: 90 },
  { key: '1y', label: '1Y', days: 365 },
  { key: 'all', label: 'All', days: null },
];

export const HISTORY_HEIGHT = 130;
export const HISTORY_PADDING = 8;
export const HISTORY_WIDTH = 640;

export interface HistoryChart {
  xs: number[];
  ys: number[];
  path: string;
  /** Y of the first point: the dashed reference line. */
  referenceY: number;
}

export function historyChart(
  points: readonly Pick<HistoryPoint, 'netCents'>[],
  width: number,
): HistoryChart {
  const values = points.map((point) => point.netCents);
  const min = Math.min(...values);
  const span = Math.max(...values) - min;
  const n = points.length;
  const xs = values.map((_, i) => (n === 1 ? width : (i / (n - 1)) * width));
  const ys = values.map((v) =>
    span === 0
      ? HISTORY_HEIGHT / 2
      : HISTORY_PADDING + (1 - (v - min) / span) * (HISTORY_HEIGHT - 2 * HISTORY_PADDING),
  );
  return {
    xs,
    ys,
    path: linePath(xs, ys),
    referenceY: ys[0] ?? HISTORY_HEIGHT / 2,
  };
}

/** How the hover label hangs off its point: by its right edge past 75%, left edge before 25%. */
export function labelAnchor(x: number, width: number): 'end' | 'start' | 'middle' {
  if (x > 0.75 * width) return 'end';
  if (x < 0.25 * width) return 'start';
  return 'middle';
}

/** Axis labels: first, middle (with three or more points) and last ("Today" when it is today). */
export function historyAxis(
  points: readonly Pick<HistoryPoint, 'date'>[],
  today: string,
): string[] {
  const first = points[0];
  const last = points[points.length - 1];
  if (!first || !last) return [];
  const labels = [shortDate(first.date)];
  const middle = points.length >= 3 ? points[Math.floor((points.length - 1) / 2)] : undefined;
  if (middle) labels.push(shortDate(middle.date));
  labels.push(last.date === today ? 'Today' : shortDate(last.date));
  return labels;
}

/** "▲" for zero or a rise, "▼" for a fall. */
export const changeArrow = (change: number) => (change >= 0 ? '▲' : '▼');

export const PREVIEW_TODAY = '2026-09-12';
export const PREVIEW_POINTS = 401;

/** The sign-in page's sample history: 401 daily points up to the preview's today. */
export function samplePoints(): HistoryPoint[] {
  return Array.from({ length: PREVIEW_POINTS }, (_, t) => {
    const netCents =
      3_200_000 + 4_000 * t + Math.round(45_000 * Math.sin(t / 13) + 12_000 * Math.sin(t / 5));
    const debtCents = -Math.round(900_000 - 750 * t);
    return {
      date: addDays(PREVIEW_TODAY, t - (PREVIEW_POINTS - 1)),
      netCents,
      debtCents,
      assetCents: netCents - debtCents,
    };
  });
}

/** The points dated on or after today minus the range's days ("all": every point). */
export function pointsInRange<T extends Pick<HistoryPoint, 'date'>>(
  points: readonly T[],
  range: HistoryRange,
  today: string,
): T[] {
  const days = RANGES.find((r) => r.key === range)?.days ?? null;
  if (days === null) return [...points];
  const from = addDays(today, -days);
  return points.filter((point) => point.date >= from);
}

// ---- Cash flow ---------------------------------------------------------------------------------

export const CASH_FLOW_HEIGHT = 120;
export const CASH_FLOW_WIDTH = 560;
export const BAR_GAP = 0.4;

export const monthShort = (month: string) =>
  (MONTH_NAMES[Number(month.slice(5, 7)) - 1] ?? '').slice(0, 3);

export function hasActivity(months: readonly CashFlowMonth[]): boolean {
  return months.some((month) => month.inCents !== 0 || month.outCents !== 0);
}

/** The month shown without hovering: the last that is not partial, else the last. */
export function defaultMonth(months: readonly CashFlowMonth[]): number {
  const whole = months.findLastIndex((month) => !month.partial);
  return whole >= 0 ? whole : months.length - 1;
}

/** "% kept": shown only with money in and a net of zero or more. */
export function keptPercent(month: Pick<CashFlowMonth, 'inCents' | 'netCents'>): number | null {
  if (month.inCents <= 0 || month.netCents < 0) return null;
  return Math.round((month.netCents / month.inCents) * 100);
}

export interface CashFlowBar {
  slotX: number;
  slotWidth: number;
  barX: number;
  barWidth: number;
  inY: number;
  inHeight: number;
  outY: number;
  outHeight: number;
  netY: number;
  centre: number;
}

export function cashFlowBars(
  months: readonly CashFlowMonth[],
  width: number,
): { bars: CashFlowBar[]; baseline: number } {
  const half = CASH_FLOW_HEIGHT / 2;
  const scale = Math.max(1, ...months.flatMap((month) => [month.inCents, month.outCents]));
  const slotWidth = width / Math.max(1, months.length);
  const barWidth = slotWidth * (1 - BAR_GAP);
  const bars = months.map((month, i) => {
    const slotX = i * slotWidth;
    const inHeight = (month.inCents / scale) * half;
    const outHeight = (month.outCents / scale) * half;
    return {
      slotX,
      slotWidth,
      barX: slotX + (slotWidth - barWidth) / 2,
      barWidth,
      inY: half - inHeight,
      inHeight,
      outY: half,
      outHeight,
      netY: half - (month.netCents / scale) * half,
      centre: slotX + slotWidth / 2,
    };
  });
  return { bars, baseline: half };
}

/** Month labels: every third and the last; first flush left, last flush right. */
export function cashFlowAxis(
  months: readonly CashFlowMonth[],
): Array<{ label: string; at: number; align: 'start' | 'middle' | 'end' }> {
  const count = months.length;
  return months.flatMap((month, i) => {
    if (i % 3 !== 0 && i !== count - 1) return [];
    const align = i === 0 ? 'start' : i === count - 1 ? 'end' : 'middle';
    return [
      {
        label: monthShort(month.month),
        at: align === 'start' ? 0 : align === 'end' ? 1 : (i + 0.5) / count,
        align,
      },
    ];
  });
}

// ---- Commitments ---------------------------------------------------------------------------------

export interface Gauge {
  /** Committed percent, or null without available cash. */
  percent: number | null;
  /** Width of the committed part, 0 to 100. */
  committedWidth: number;
  tone: 'negative' | 'accent' | 'positive';
}

export function commitmentsGauge(
  availableCents: number,
  dueCents: number,
  hasBills: boolean,
): Gauge {
  if (!hasBills) return { percent: null, committedWidth: 0, tone: 'positive' };
  const percent = availableCents > 0 ? Math.round((dueCents / availableCents) * 100) : null;
  return {
    percent,
    committedWidth: percent === null ? 100 : Math.min(percent, 100),
    tone: percent === null || percent > 100 ? 'negative' : 'accent',
  };
}

// ---- Pace --------------------------------------------------------------------------------------

export interface PaceBar {
  fill: number;
  over: boolean;
  tick: number | null;
  /** The word "typical" under the tick: only between 12% and 88%. */
  tickWord: boolean;
  marker: number;
}

export function paceBar(p: {
  spentCents: number;
  projectedCents: number;
  typicalToDateCents: number | null;
  typicalMonthCents: number | null;
}): PaceBar {
  const scale = Math.max(p.typicalMonthCents ?? 0, p.projectedCents, p.spentCents, 1);
  const tick = p.typicalToDateCents === null ? null : p.typicalToDateCents / scale;
  return {
    fill: p.spentCents / scale,
    over: p.typicalToDateCents !== null && p.spentCents > p.typicalToDateCents,
    tick,
    tickWord: tick !== null && tick >= 0.12 && tick <= 0.88,
    marker: p.projectedCents / scale,
  };
}

/** Percent over (positive) or under typical-to-date; null without a figure or with zero. */
export function paceDelta(spentCents: number, typicalToDateCents: number | null): number | null {
  if (typicalToDateCents === null || typicalToDateCents === 0) return null;
  return Math.round(((spentCents - typicalToDateCents) / typicalToDateCents) * 100);
}

export interface PaceFooter {
  /** "▲ 12%", "▼ <1%": how far spending is from typical by now, drawn in its tone; null without one. */
  mark: { text: string; tone: 'negative' | 'positive' } | null;
  text: string;
}

/**
 * The pace card's footer. Its direction follows the bar (over only when spending is above
 * typical by now), a difference under half a percent reads "<1%", and the projection is named for
 * what it is: this month's spending so far carried on at the same daily rate, which can be above
 * a usual month while spending is under typical by now (a month's large charges come early).
 */
export function paceFooter(p: {
  spentCents: number;
  projectedCents: number;
  typicalToDateCents: number | null;
  typicalMonthCents: number | null;
}): PaceFooter {
  const usual =
    p.typicalMonthCents !== null ? ` (a usual month: ${formatMoney(p.typicalMonthCents)})` : '';
  const projection = `at this rate ${formatMoney(p.projectedCents)} by month end${usual}`;
  const typical = p.typicalToDateCents;
  if (typical === null || typical === 0) {
    return { mark: null, text: projection.charAt(0).toUpperCase() + projection.slice(1) };
  }
  if (p.spentCents === typical)
    return { mark: null, text: `Level with typical by now · ${projection}` };
  const over = p.spentCents > typical;
  const percent = Math.abs(paceDelta(p.spentCents, typical) ?? 0);
  return {
    mark: {
      text: `${over ? '▲' : '▼'} ${percent === 0 ? '<1' : String(percent)}%`,
      tone: over ? 'negative' : 'positive',
    },
    text: ` ${over ? 'over' : 'under'} typical by now · ${projection}`,
  };
}
