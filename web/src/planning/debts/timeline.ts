// Geometry of the payoff timeline: its span of months, the month axis, the lane bars and the
// balance chart. Positions are fractions of the width (0 to 1) or coordinates of the chart's box.

import { addMonths, monthKey } from '../../app/format/dates';
import { formatMoney } from '../../app/format/money';
import type { Lane, MonthRecord, PlanFigures } from './payoff';
import { monthShort } from './wording';

export type TimelineView = 'lanes' | 'balance';

export const TIMELINE_VIEW_KEY = 'fenmor.debts.timelineView';

/** The stored view: "balance" selects the balance view, anything else (or no storage) the lanes. */
export function readTimelineView(): TimelineView {
  try {
    return window.localStorage.getItem(TIMELINE_VIEW_KEY) === 'balance' ? 'balance' : 'lanes';
  } catch {
    return 'lanes';
  }
}

export function writeTimelineView(view: TimelineView): void {
  try {
    window.localStorage.setItem(TIMELINE_VIEW_KEY, view);
  } catch {
    // A preference that cannot be kept is not worth an error.
  }
}

export const monthIndex = (month: string) =>
  Number(month.slice(0, 4)) * 12 + Number(month.slice(5, 7)) - 1;

export interface Span {
  /** The month of today. */
  start: string;
  end: string;
  origin: number;
  /** Months from the start to the end, both included. */
  months: number;
}

/** From today's month to the debt-free month, else the latest clear month, else today's month. */
export function timelineSpan(
  figures: Pick<PlanFigures, 'debtFreeMonth' | 'lanes'>,
  today: string,
): Span {
  const start = monthKey(today);
  let end = figures.debtFreeMonth;
  if (end === null) {
    for (const lane of figures.lanes)
      if (lane.clearMonth !== null && (end === null || lane.clearMonth > end))
        end = lane.clearMonth;
  }
  end ??= start;
  const origin = monthIndex(start);
  return { start, end, origin, months: Math.max(1, monthIndex(end) - origin + 1) };
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

export const monthStartAt = (span: Span, month: string) =>
  clamp01((monthIndex(month) - span.origin) / span.months);
export const monthEndAt = (span: Span, month: string) =>
  clamp01((monthIndex(month) - span.origin + 1) / span.months);

export interface AxisLabel {
  text: string;
  at: number;
  align: 'start' | 'middle' | 'end';
}

/**
 * Room a month label needs, as a fraction of the axis at its narrowest: a centred label keeps
 * this far from the end month (drawn leftwards from the right edge) and from "Now".
 */
const LABEL_ROOM = 0.18;

/**
 * "Now" at the left; with more than one month, at most six yearly steps (whole years apart) and
 * the end month at the right, none close enough to another to overlap it.
 */
export function axisLabels(span: Span): AxisLabel[] {
  const labels: AxisLabel[] = [{ text: 'Now', at: 0, align: 'start' }];
  if (span.months <= 1) return labels;
  const step = Math.ceil(span.months / 12 / 6) * 12;
  for (let e = step; e < span.months; e += step) {
    const at = e / span.months;
    if (at > 1 - LABEL_ROOM) break;
    if (at < LABEL_ROOM / 2) continue;
    labels.push({ text: monthShort(addMonths(span.start, e)), at, align: 'middle' });
  }
  labels.push({ text: monthShort(span.end), at: 1, align: 'end' });
  return labels;
}

export interface LaneSegment {
  kind: 'minimum' | 'extra' | 'boost';
  from: number;
  to: number;
}

/** The bar of a lane: minimum, then extra from its focus month, then boost from its boost month. */
export function laneSegments(lane: Lane, span: Span): LaneSegment[] {
  if (lane.reason === 'unknown_minimum') return [];
  if (lane.reason === 'does_not_clear' || lane.clearMonth === null)
    return [{ kind: 'minimum', from: 0, to: 1 }];
  const c = monthEndAt(span, lane.clearMonth);
  const f = lane.focusFrom === null ? c : monthStartAt(span, lane.focusFrom);
  const b = lane.boostFrom === null ? c : monthStartAt(span, lane.boostFrom);
  const segments: LaneSegment[] = [];
  if (f > 0) segments.push({ kind: 'minimum', from: 0, to: f });
  if (b > f) segments.push({ kind: 'extra', from: f, to: b });
  if (c > b) segments.push({ kind: 'boost', from: b, to: c });
  return segments;
}

export interface LaneDebt {
  accountId: string;
  name: string;
  minimumPaymentCents: number | null;
}

/** "+ $250.00 a month freed by Auto" at the start of a lane's boost segment, or null. */
export function freedLabel(
  lane: Lane,
  lanes: readonly Lane[],
  debts: ReadonlyMap<string, LaneDebt>,
  span: Span,
): { text: string; at: number } | null {
  const { boostFrom } = lane;
  if (boostFrom === null) return null;
  const boost = laneSegments(lane, span).find((segment) => segment.kind === 'boost');
  if (!boost) return null;
  const freedBy = lanes.filter(
    (other) =>
      other.accountId !== lane.accountId &&
      other.clearMonth !== null &&
      other.clearMonth < boostFrom &&
      (debts.get(other.accountId)?.minimumPaymentCents ?? null) !== null,
  );
  if (freedBy.length === 0) return null;
  const sum = freedBy.reduce(
    (total, other) => total + (debts.get(other.accountId)?.minimumPaymentCents ?? 0),
    0,
  );
  const only = freedBy.length === 1 ? freedBy[0] : undefined;
  const by = only ? (debts.get(only.accountId)?.name ?? '') : `${String(freedBy.length)} debts`;
  return { text: `+ ${formatMoney(sum)} a month freed by ${by}`, at: boost.from };
}

/** Lane sub-line: a warning when the minimum is below the first month's interest, else rate · balance. */
export function laneSubline(
  lane: Lane,
  debt: { minimumPaymentCents: number | null; balanceCents: number },
  rate: string,
): { text: string; warning: boolean } {
  if (
    debt.minimumPaymentCents !== null &&
    lane.monthlyInterestCents !== null &&
    debt.minimumPaymentCents < lane.monthlyInterestCents
  ) {
    return {
      text: `${formatMoney(debt.minimumPaymentCents)} min · ${formatMoney(lane.monthlyInterestCents)} interest`,
      warning: true,
    };
  }
  return { text: [rate, formatMoney(debt.balanceCents)].join(' · '), warning: false };
}

/** The right-hand column of a lane. */
export function laneEnd(lane: Lane): string {
  if (lane.reason === 'unknown_minimum') return 'No minimum';
  if (lane.reason === 'does_not_clear') return 'Does not clear';
  return lane.clearMonth === null ? '—' : monthShort(lane.clearMonth);
}

// ---- The balance chart -----------------------------------------------------------------------

export const CHART = {
  width: 1152,
  height: 262,
  left: 60,
  top: 8,
  plotWidth: 1080,
  plotHeight: 220,
} as const;

/** "$0", "$2.5k" below ten thousand dollars, "$12k" above. */
export function axisMoney(cents: number): string {
  if (cents === 0) return '$0';
  const dollars = cents / 100;
  if (dollars < 10_000) return `$${(dollars / 1000).toFixed(1)}k`;
  return `$${String(Math.round(dollars / 1000))}k`;
}

export interface Band {
  accountId: string;
  name: string;
  path: string;
  opacity: number;
}

export interface Marker {
  accountId: string;
  x: number;
  label: string;
  /** 0 or 1: the row of the label. */
  row: number;
  /** The label sits to the left of its line (a marker at the right edge). */
  leftOfLine: boolean;
}

export interface BalanceChart {
  total: number;
  bands: Band[];
  baseline: string;
  markers: Marker[];
  yLabels: Array<{ y: number; text: string }>;
  xLabels: Array<{ x: number; text: string; align: AxisLabel['align'] }>;
}

/** Band opacity of the i-th of n lanes: 1 down to 0.3; 0.7 for a single lane. */
export const bandOpacity = (i: number, n: number) => (n === 1 ? 0.7 : 1 - (0.7 * i) / (n - 1));

const fixed = (value: number) => Math.round(value * 100) / 100;

/** The total owed over time as stacked bands (first lane on top), against minimums only. */
export function balanceChart(
  lanes: readonly Lane[],
  debts: ReadonlyMap<string, { name: string; balanceCents: number }>,
  months: readonly MonthRecord[],
  baseline: readonly MonthRecord[],
  span: Span,
): BalanceChart | null {
  const shown = lanes.filter((lane) => lane.reason !== 'unknown_minimum');
  const starts = shown.map((lane) => Math.max(debts.get(lane.accountId)?.balanceCents ?? 0, 0));
  const total = starts.reduce((sum, value) => sum + value, 0);
  if (shown.length === 0 || total === 0) return null;

  const n = span.months;
  const used = months.slice(0, n);
  const x = (t: number) => fixed(CHART.left + (CHART.plotWidth * (t + 1)) / n);
  const y = (v: number) => fixed(CHART.top + CHART.plotHeight * (1 - Math.min(v, total) / total));

  // Each lane's balance after each month used (0 once it has gone from the records).
  const series = shown.map((lane) =>
    used.map(
      (month) =>
        month.payments.find((payment) => payment.accountId === lane.accountId)?.balanceAfterCents ??
        0,
    ),
  );

  const bands: Band[] = [];
  let belowStart = 0;
  let below = used.map(() => 0);
  const point = (px: number, py: number) => `${String(px)} ${String(py)}`;
  for (let i = shown.length - 1; i >= 0; i--) {
    const own = series[i] ?? [];
    const accountId = shown[i]?.accountId ?? '';
    const top = below.map((value, t) => value + (own[t] ?? 0));
    const topStart = belowStart + (starts[i] ?? 0);
    const edge = [
      `M ${point(CHART.left, y(topStart))}`,
      ...top.map((value, t) => `L ${point(x(t), y(value))}`),
    ];
    const bottom = [
      ...below.map((value, t) => `L ${point(x(t), y(value))}`).reverse(),
      `L ${point(CHART.left, y(belowStart))}`,
    ];
    bands.push({
      accountId,
      name: debts.get(accountId)?.name ?? '',
      path: `${edge.join(' ')} ${bottom.join(' ')} Z`,
      opacity: bandOpacity(i, shown.length),
    });
    below = top;
    belowStart = topStart;
  }
  bands.reverse();

  let last = total;
  const baselinePoints = [`M ${point(CHART.left, y(total))}`];
  for (let t = 0; t < used.length; t++) {
    last = baseline[t]?.balanceAfterCents ?? last;
    baselinePoints.push(`L ${point(x(t), y(last))}`);
  }

  const right = CHART.left + CHART.plotWidth;
  const markers: Marker[] = shown
    .flatMap((lane) =>
      lane.clearMonth === null ? [] : [{ accountId: lane.accountId, clearMonth: lane.clearMonth }],
    )
    .map(({ accountId, clearMonth }) => ({
      accountId,
      x: x(Math.max(monthIndex(clearMonth) - span.origin, 0)),
      label: `${debts.get(accountId)?.name ?? ''} · ${monthShort(clearMonth)}`,
      row: 0,
      leftOfLine: false,
    }))
    .sort((a, b) => a.x - b.x)
    .map((marker, i) => ({ ...marker, row: i % 2, leftOfLine: marker.x >= right }));

  return {
    total,
    bands,
    baseline: baselinePoints.join(' '),
    markers,
    yLabels: [
      { y: y(total), text: axisMoney(total) },
      { y: y(total / 2), text: axisMoney(total / 2) },
      { y: y(0), text: axisMoney(0) },
    ],
    xLabels: axisLabels(span).map((label) => ({
      x: fixed(CHART.left + CHART.plotWidth * label.at),
      text: label.text,
      align: label.align,
    })),
  };
}
