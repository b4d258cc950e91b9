// The words and tones of the savings page: the trend figure, the warning, and each goal's badge,
// status line and date.

import { formatMoney, MONTH_NAMES } from '../../app/format';
import type { Goal, Savings } from './types';

export type Tone = 'positive' | 'negative' | 'secondary' | 'muted';

export interface Status {
  text: string;
  tone: Tone;
}

/** "Jul 2027" for "2027-07-10": the short month and the year of a day, as written. */
export function monthYear(day: string): string {
  const month = Number(day.slice(5, 7));
  return `${(MONTH_NAMES[month - 1] ?? '').slice(0, 3)} ${day.slice(0, 4)}`;
}

/** The first goal, in order, that is not complete: the one the pool fills now. */
export function fillingGoalId(goals: readonly Goal[]): string | null {
  return goals.find((goal) => !goal.complete)?.id ?? null;
}

/** A goal's status line and its tone; the first rule that applies wins. */
export function goalStatus(goal: Goal, observedMonthlyCents: number | null): Status {
  if (goal.complete) return { text: 'funded', tone: 'positive' };
  if (observedMonthlyCents !== null && observedMonthlyCents <= 0) {
    return { text: 'not filling while the pool falls', tone: 'negative' };
  }
  if (goal.targetDate !== null && goal.requiredMonthlyCents !== null) {
    const needs = `needs ${formatMoney(goal.requiredMonthlyCents)}/mo`;
    // Late at this pace, which a goal can be the day it is made: the month it is on pace for,
    // not "behind" a schedule it never had.
    if (goal.onTrack === false && goal.projectedDate !== null) {
      return { text: `on pace for ${monthYear(goal.projectedDate)} — ${needs}`, tone: 'negative' };
    }
    if (goal.onTrack === true && goal.projectedDate !== null) {
      return { text: `on track for ${monthYear(goal.projectedDate)}`, tone: 'secondary' };
    }
    return { text: needs, tone: 'secondary' };
  }
  if (goal.projectedDate === null) {
    return { text: `${formatMoney(goal.remainingCents)} to go`, tone: 'muted' };
  }
  return { text: `on pace for ${monthYear(goal.projectedDate)}`, tone: 'secondary' };
}

/** The badge of a goal: funded, the one filling now, or waiting its turn. */
export function goalBadge(goal: Goal, fillingId: string | null): string {
  if (goal.complete) return 'Funded';
  return goal.id === fillingId ? 'Filling now' : 'Waiting';
}

/** "no date" or "wanted by Mon YYYY". */
export function wantedBy(goal: Goal): string {
  return goal.targetDate === null ? 'no date' : `wanted by ${monthYear(goal.targetDate)}`;
}

/** The trend figure of the summary: its caption, its text and whether it is drawn as negative. */
export function trendFigure(savings: Savings): {
  caption: string;
  text: string;
  negative: boolean;
} {
  const monthly = savings.observedMonthlyCents;
  if (monthly === null) return { caption: 'Saving', text: 'Not enough history', negative: false };
  if (monthly < 0) {
    return { caption: 'Drawing down', text: `${formatMoney(-monthly)}/mo`, negative: true };
  }
  return { caption: 'Saving', text: `${formatMoney(monthly)}/mo`, negative: false };
}

/** The warning over the goals while the pool shrinks and a goal still waits for money; else null. */
export function fallingWarning(savings: Savings): string | null {
  const monthly = savings.observedMonthlyCents;
  if (monthly === null || monthly >= 0 || savings.goals.every((goal) => goal.complete)) return null;
  return (
    `Your pool has fallen ${formatMoney(-monthly)} a month over the last ` +
    `${String(savings.historyDays)} days. Nothing below fills while that holds.`
  );
}

/** The detail under an account's name in the pool dialog: "savings · ••1111". */
export function accountDetail(account: { subtype: string | null; mask: string | null }): string {
  return [account.subtype, account.mask ? `••${account.mask}` : null]
    .filter((part): part is string => Boolean(part))
    .join(' · ');
}
