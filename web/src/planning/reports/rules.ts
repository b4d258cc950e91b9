// The reports page's rules: month labels and file names, the trend line of a month entry, the
// preview's header line, and the rows of the insights block. Plain functions, no React.

import { categoryLabel, formatMoney, monthRange, monthTitle } from '../../app/format';
import type { MonthInsights, ReportMonth } from './types';

/** "September 2026" for "2026-09". */
export function monthLabel(month: string): string {
  const [year, index] = month.split('-').map(Number) as [number, number];
  return monthTitle(year, index - 1);
}

/** "fenmor-september-2026.pdf" for "2026-09". */
export function reportFileName(month: string): string {
  return `fenmor-${monthLabel(month).toLowerCase().replace(' ', '-')}.pdf`;
}

export const TREND_WIDTH = 52;
export const TREND_HEIGHT = 16;

/** The points of a month entry's trend line ("x,y x,y …"), or null with fewer than two values. */
export function trendPoints(series: readonly number[]): string | null {
  if (series.length < 2) return null;
  const min = Math.min(...series);
  const max = Math.max(...series);
  const last = series.length - 1;
  return series
    .map((value, i) => {
      const x = (i / last) * TREND_WIDTH;
      const y =
        max === min
          ? TREND_HEIGHT / 2
          : TREND_HEIGHT - 1.5 - ((value - min) / (max - min)) * (TREND_HEIGHT - 3);
      return `${x.toFixed(1)},${y.toFixed(1)}`;
    })
    .join(' ');
}

/** "42 transactions · 2026-09-01 to 2026-09-30"; a month in progress ends on `today`. */
export function previewLine(entry: ReportMonth, today: string): string {
  const { from, to } = monthRange(entry.month);
  return `${String(entry.transactionCount)} transactions · ${from} to ${entry.partial ? today : to}`;
}

/** Nearest integer, halves going up. */
const round = (value: number) => Math.floor(value + 0.5);

export type Tone = 'positive' | 'negative' | 'muted' | null;

export type InsightIcon =
  | 'rising'
  | 'falling'
  | 'new-merchant'
  | 'large-transaction'
  | 'price-change'
  | 'new-stream'
  | 'missed'
  | 'over-budget'
  | 'budgets-kept'
  | 'savings-rate'
  | 'net-worth';

export interface InsightRow {
  key: string;
  icon: InsightIcon;
  /** A link ahead of the text (the merchant of an anomaly, to its transaction in the ledger). */
  link?: { to: string; text: string };
  text: string;
  value: string;
  tone: Tone;
}

export interface InsightSection {
  title: string;
  rows: InsightRow[];
}

const signedMoney = (cents: number) => `${cents > 0 ? '+' : '-'}${formatMoney(Math.abs(cents))}`;

/** How many insights a month has: every entry of its four lists. */
export function insightCount(insights: MonthInsights): number {
  return (
    insights.categoryShifts.length +
    insights.anomalies.length +
    insights.subscriptionChanges.length +
    insights.recap.length
  );
}

/** "1 insight · September 2026", "4 insights · September 2026". */
export function insightSummary(insights: MonthInsights): string {
  const n = insightCount(insights);
  return `${String(n)} ${n === 1 ? 'insight' : 'insights'} · ${monthLabel(insights.month)}`;
}

/** The sections of the insights block that have rows, in the page's order. */
export function insightSections(insights: MonthInsights): InsightSection[] {
  const shifts = insights.categoryShifts.map((shift, i): InsightRow => {
    const rising = shift.deltaCents > 0;
    return {
      key: `shift-${String(i)}`,
      icon: rising ? 'rising' : 'falling',
      text: `${categoryLabel(shift.category)} ran ${rising ? 'above' : 'under'} its 3-month average (${formatMoney(shift.baselineCents)} avg)`,
      value: signedMoney(shift.deltaCents),
      tone: rising ? 'negative' : 'positive',
    };
  });

  const anomalies = insights.anomalies.map((anomaly, i): InsightRow => {
    const link = {
      to: `/transactions?open=${encodeURIComponent(anomaly.transactionId)}`,
      text: anomaly.merchant,
    };
    const base = {
      key: `anomaly-${String(i)}`,
      link,
      value: formatMoney(anomaly.amountCents),
      tone: null,
    };
    if (anomaly.kind === 'large-transaction') {
      const times = (anomaly.amountCents / anomaly.typicalCents).toFixed(1);
      return {
        ...base,
        icon: 'large-transaction',
        text: ` — ${times}× your typical ${categoryLabel(anomaly.category)} charge`,
      };
    }
    return { ...base, icon: 'new-merchant', text: ' — new merchant this month' };
  });

  const subscriptions = insights.subscriptionChanges.map((change, i): InsightRow => {
    const key = `subscription-${String(i)}`;
    if (change.kind === 'price-change') {
      const percent = round(((change.newCents - change.oldCents) / change.oldCents) * 100);
      // Paying more is bad, being paid more is good.
      const good = percent > 0 === (change.direction === 'INFLOW');
      return {
        key,
        icon: 'price-change',
        text: `${change.label} ${change.newCents > change.oldCents ? 'increased' : 'decreased'} ${formatMoney(change.oldCents)} → ${formatMoney(change.newCents)}`,
        value: `${percent > 0 ? '+' : ''}${String(percent)}%`,
        tone: percent === 0 ? null : good ? 'positive' : 'negative',
      };
    }
    if (change.kind === 'new-stream') {
      return {
        key,
        icon: 'new-stream',
        text: `${change.label} started this month`,
        value: formatMoney(change.amountCents),
        tone: null,
      };
    }
    return {
      key,
      icon: 'missed',
      text: `${change.label} did not ${change.direction === 'INFLOW' ? 'arrive' : 'bill'} this month`,
      value: `~${formatMoney(change.expectedCents)} expected`,
      tone: 'muted',
    };
  });

  const recap = insights.recap.map((line, i): InsightRow => {
    const key = `recap-${String(i)}`;
    switch (line.kind) {
      case 'over-budget':
        return {
          key,
          icon: 'over-budget',
          text: `${categoryLabel(line.category)} ended over its ${formatMoney(line.limitCents)} limit`,
          value: `+${formatMoney(line.overCents)}`,
          tone: 'negative',
        };
      case 'budgets-kept':
        return {
          key,
          icon: 'budgets-kept',
          text: `You kept ${String(line.kept)} of ${String(line.total)} budgets`,
          value: `${String(line.kept)}/${String(line.total)}`,
          tone: 'positive',
        };
      case 'savings-rate': {
        const percent = round(line.rate * 100);
        return {
          key,
          icon: 'savings-rate',
          text: `Savings rate ${String(percent)}% — ${formatMoney(line.netCents)} of ${formatMoney(line.inCents)} income`,
          value: `${String(percent)}%`,
          tone: line.rate >= 0 ? 'positive' : 'negative',
        };
      }
      case 'net-worth':
        return {
          key,
          icon: 'net-worth',
          text: `Net worth went ${line.changeCents > 0 ? 'up' : 'down'} this month`,
          value: signedMoney(line.changeCents),
          tone: line.changeCents > 0 ? 'positive' : 'negative',
        };
    }
  });

  return [
    { title: 'Category shifts', rows: shifts },
    { title: 'Anomalies', rows: anomalies },
    { title: 'Subscription changes', rows: subscriptions },
    { title: 'Budget & savings recap', rows: recap },
  ].filter((section) => section.rows.length > 0);
}
