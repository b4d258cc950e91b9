// Texts of the debts page: rates, months and dates, the summary, cards and strategy cards.

import { formatMoney } from '../../app/format/money';
import { MONTH_NAMES, shortDate } from '../../app/format/dates';
import type { Lane, PlanFigures } from './payoff';
import type { AprSlice, Debt, DebtKind, DebtsResponse, Strategy } from './types';
import { STRATEGIES } from './types';

export const DASH = '—';

/** 23.99% for 2399 basis points, 6% for 600: at most two decimals, no trailing zeros. */
export function rateText(bps: number | null): string {
  if (bps === null) return DASH;
  const text = (bps / 100 + 0).toFixed(2).replace(/\.?0+$/, '');
  return `${text}%`;
}

/** "Sep 2027" for "2027-09"; "—" for none. */
export function monthShort(month: string | null): string {
  if (month === null) return DASH;
  return `${(MONTH_NAMES[Number(month.slice(5, 7)) - 1] ?? '').slice(0, 3)} ${month.slice(0, 4)}`;
}

/** "September 2026" for "2026-09". */
export function monthLong(month: string): string {
  return `${MONTH_NAMES[Number(month.slice(5, 7)) - 1] ?? ''} ${month.slice(0, 4)}`;
}

/** "September" for "2026-09". */
export function monthName(month: string): string {
  return MONTH_NAMES[Number(month.slice(5, 7)) - 1] ?? '';
}

/** A date on a card: "Sep 12" within the year of today, "Sep 2027" in another year, "—" when missing. */
export function cardDate(day: string | null, today: string): string {
  if (day === null) return DASH;
  return day.slice(0, 4) === today.slice(0, 4) ? shortDate(day) : monthShort(day.slice(0, 7));
}

export const KIND_LABELS: Record<DebtKind, string> = {
  CREDIT: 'Credit card',
  MORTGAGE: 'Mortgage',
  STUDENT: 'Student loan',
  AUTO: 'Auto loan',
  LOAN: 'Personal loan',
};

const SLICE_LABELS: Record<string, string> = {
  purchase_apr: 'Purchase',
  balance_transfer_apr: 'Balance transfer',
  cash_apr: 'Cash advance',
  penalty_apr: 'Penalty',
  special: 'Special',
};

export function sliceLabel(type: string): string {
  const known = SLICE_LABELS[type];
  if (known) return known;
  const spaced = type.replace(/_/g, ' ');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export interface CardSlice {
  label: string;
  aprBps: number;
  balanceCents: number;
}

/** The rate slices a card lists: the reported ones with a balance, else the effective rate. */
export function cardSlices(
  debt: Pick<Debt, 'aprs' | 'effectiveAprBps' | 'balanceCents'>,
): CardSlice[] {
  const reported = debt.aprs.filter(
    (slice): slice is AprSlice & { balanceSubjectToAprCents: number } =>
      slice.balanceSubjectToAprCents !== null,
  );
  if (reported.length > 0) {
    return reported.map((slice) => ({
      label: sliceLabel(slice.type),
      aprBps: slice.aprBps,
      balanceCents: slice.balanceSubjectToAprCents,
    }));
  }
  return debt.effectiveAprBps === null
    ? []
    : [{ label: 'Interest rate', aprBps: debt.effectiveAprBps, balanceCents: debt.balanceCents }];
}

export interface SummaryFigure {
  label: string;
  value: string;
  tone?: 'negative';
}

/** The five figures above the cards. */
export function summaryFigures(data: DebtsResponse): SummaryFigure[] {
  const annual = data.debts.filter((debt) => debt.annualInterestCents !== null);
  const next = data.nextDue;
  return [
    { label: 'Owed', value: formatMoney(data.totalCents) },
    annual.length === 0
      ? { label: 'Costing', value: DASH }
      : {
          label: 'Costing',
          value: `${formatMoney(annual.reduce((sum, debt) => sum + (debt.annualInterestCents ?? 0), 0))} a year`,
          tone: 'negative',
        },
    { label: 'Average rate', value: rateText(data.weightedAprBps) },
    {
      label: 'Minimums',
      value:
        data.monthlyMinimumCents === null
          ? DASH
          : `${formatMoney(data.monthlyMinimumCents)} a month`,
    },
    {
      label: 'Next payment',
      value:
        next === null
          ? 'No payment scheduled'
          : next.amountCents === null
            ? `Payment due ${shortDate(next.date)}`
            : `${formatMoney(next.amountCents)} due ${shortDate(next.date)}`,
    },
  ];
}

export interface CompositionSegment {
  accountId: string;
  name: string;
  /** Share of the total, 0 to 1. */
  share: number;
  /** Rounded percentage for the legend. */
  percent: number;
}

/** The composition bar: one segment per debt with a balance; none when nothing is owed. */
export function composition(data: DebtsResponse): CompositionSegment[] {
  if (data.totalCents <= 0) return [];
  return data.debts
    .filter((debt) => debt.balanceCents > 0)
    .map((debt) => ({
      accountId: debt.accountId,
      name: debt.name,
      share: debt.balanceCents / data.totalCents,
      percent: Math.round((debt.balanceCents / data.totalCents) * 100),
    }));
}

/** A card's "In plan" verdict for its lane. */
export function laneVerdict(lane: Lane | undefined): string {
  if (!lane) return DASH;
  if (lane.reason === 'clears' && lane.clearMonth !== null) {
    return lane.minimumOnly
      ? `Minimum only · ${monthShort(lane.clearMonth)}`
      : `Clears ${monthShort(lane.clearMonth)}`;
  }
  if (lane.reason === 'unknown_minimum') return 'No minimum';
  if (lane.reason === 'does_not_clear') return 'Does not clear';
  return DASH;
}

export const STRATEGY_NAMES: Record<Strategy, string> = {
  AVALANCHE: 'Avalanche',
  SNOWBALL: 'Snowball',
  CUSTOM: 'Custom',
};

export const STRATEGY_LINES: Record<Strategy, string> = {
  AVALANCHE: 'Highest rate first',
  SNOWBALL: 'Smallest balance first',
  CUSTOM: 'Set your own order',
};

/** A debt-free month as shown: the month, "Never" when debts were simulated, else "—". */
export function debtFreeText(month: string | null, simulated: boolean): string {
  if (month !== null) return monthShort(month);
  return simulated ? 'Never' : DASH;
}

export interface StrategyCardText {
  strategy: Strategy;
  month: string;
  /** "$123.45 interest" (secondary) or "$67.89 less" (positive), when the strategy clears. */
  figure: { text: string; tone: 'secondary' | 'positive' } | null;
  /** "Least interest", "Same as Avalanche" or "+ $12.00 vs Avalanche" (warning). */
  badge: { text: string; tone: 'best' | 'same' | 'warning' } | null;
}

/** The strategy with the least interest among those that clear; none unless their interest differs. */
export function bestStrategy(figures: PlanFigures): Strategy | null {
  const clearing = STRATEGIES.filter(
    (strategy) => figures.comparison[strategy].debtFreeMonth !== null,
  );
  const interests = new Set(clearing.map((strategy) => figures.comparison[strategy].interestCents));
  if (interests.size < 2) return null;
  return clearing.reduce((best, strategy) =>
    figures.comparison[strategy].interestCents < figures.comparison[best].interestCents
      ? strategy
      : best,
  );
}

export function strategyCards(figures: PlanFigures): StrategyCardText[] {
  const simulated = figures.lanes.some((lane) => lane.reason !== 'unknown_minimum');
  const best = bestStrategy(figures);
  return STRATEGIES.map((strategy) => {
    const outcome = figures.comparison[strategy];
    const clears = outcome.debtFreeMonth !== null;
    let figure: StrategyCardText['figure'] = null;
    if (clears) {
      figure =
        figures.minimumsOnlyInterestCents === null
          ? { text: `${formatMoney(outcome.interestCents)} interest`, tone: 'secondary' }
          : {
              text: `${formatMoney(figures.minimumsOnlyInterestCents - outcome.interestCents)} less`,
              tone: 'positive',
            };
    }
    let badge: StrategyCardText['badge'] = null;
    if (best !== null && clears) {
      const bestInterest = figures.comparison[best].interestCents;
      if (strategy === best) badge = { text: 'Least interest', tone: 'best' };
      else if (outcome.interestCents === bestInterest)
        badge = { text: `Same as ${STRATEGY_NAMES[best]}`, tone: 'same' };
      else
        badge = {
          text: `+ ${formatMoney(outcome.interestCents - bestInterest)} vs ${STRATEGY_NAMES[best]}`,
          tone: 'warning',
        };
    }
    return { strategy, month: debtFreeText(outcome.debtFreeMonth, simulated), figure, badge };
  });
}
