// The recurring page's rules: flag severities, which streams are gone, the index's filter, order
// and groups, and the places of charges on a stream's timeline.

import type { Frequency, RecurringStream, Severity, StreamCharge, StreamFlag } from './types';

export const SEVERITY_RANK: Record<Severity, number> = { alert: 0, warn: 1, info: 2 };
/** Rank of a stream without an active flag. */
export const NO_FLAG_RANK = 3;

/** The most severe flag that is not dismissed (the first on ties), or null. */
export function topSeverity(stream: Pick<RecurringStream, 'flags'>): Severity | null {
  let top: StreamFlag | null = null;
  for (const flag of stream.flags) {
    if (flag.dismissed) continue;
    if (top === null || SEVERITY_RANK[flag.severity] < SEVERITY_RANK[top.severity]) top = flag;
  }
  return top?.severity ?? null;
}

export function severityRank(stream: Pick<RecurringStream, 'flags'>): number {
  const top = topSeverity(stream);
  return top === null ? NO_FLAG_RANK : SEVERITY_RANK[top];
}

/**
 * Gone: missing an expected charge, or cancelled without an alert (a cancelled stream that still
 * charges stays in view).
 */
export function isGone(
  stream: Pick<RecurringStream, 'flags' | 'missingSince' | 'lifecycle'>,
): boolean {
  return (
    stream.missingSince !== null ||
    (stream.lifecycle === 'CANCELLED' && topSeverity(stream) !== 'alert')
  );
}

export interface StreamGroups {
  outgoing: RecurringStream[];
  incoming: RecurringStream[];
}

/**
 * The index: gone streams only with `showGone`, then those whose label holds the trimmed search
 * text (any case), ordered by severity rank and label, grouped by direction.
 */
export function indexOf(
  streams: readonly RecurringStream[],
  search: string,
  showGone: boolean,
): StreamGroups {
  const needle = search.trim().toLowerCase();
  const kept = streams
    .filter((stream) => showGone || !isGone(stream))
    .filter((stream) => stream.label.toLowerCase().includes(needle))
    .sort((a, b) => severityRank(a) - severityRank(b) || a.label.localeCompare(b.label));
  return {
    outgoing: kept.filter((stream) => stream.direction === 'OUTFLOW'),
    incoming: kept.filter((stream) => stream.direction === 'INFLOW'),
  };
}

export const goneCount = (streams: readonly RecurringStream[]) => streams.filter(isGone).length;

/** Other streams of the same merchant. */
export function siblingsOf(
  stream: RecurringStream,
  streams: readonly RecurringStream[],
): RecurringStream[] {
  return streams.filter(
    (other) => other.id !== stream.id && other.merchantKey === stream.merchantKey,
  );
}

export interface TimelineMark {
  charge: StreamCharge;
  /** 0 to 1 along the line. */
  at: number;
  /** Labelled with its amount: its size differs from the charge before it. */
  changed: boolean;
}

export interface Timeline {
  start: string;
  end: string;
  marks: TimelineMark[];
}

const dayNumber = (day: string) =>
  Date.UTC(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10))) /
  86_400_000;

/**
 * Charges in date order on a line from the first charge to the later of the next date and the last
 * charge; all at the start when that span is not positive.
 */
export function timelineOf(
  stream: Pick<RecurringStream, 'firstDate' | 'lastDate' | 'predictedNextDate'>,
  history: readonly StreamCharge[],
): Timeline {
  const start = stream.firstDate;
  const end =
    stream.predictedNextDate !== null && stream.predictedNextDate > stream.lastDate
      ? stream.predictedNextDate
      : stream.lastDate;
  const span = dayNumber(end) - dayNumber(start);
  const charges = [...history].sort((a, b) => a.date.localeCompare(b.date));
  const marks = charges.map((charge, index) => {
    const before = index > 0 ? charges[index - 1] : undefined;
    return {
      charge,
      at: span > 0 ? (dayNumber(charge.date) - dayNumber(start)) / span : 0,
      changed:
        before !== undefined && Math.abs(charge.amountCents) !== Math.abs(before.amountCents),
    };
  });
  return { start, end, marks };
}

/** Duration of a hovered label's scroll: 45 pixels a second. */
export const marqueeMs = (overflowPx: number) => Math.round((overflowPx / 45) * 1000);

export type { Frequency };

/**
 * The labels (any case) that streams of more than one account share, such as one subscription
 * paid from two cards: those rows name their account.
 */
export function sharedLabels(
  streams: ReadonlyArray<Pick<RecurringStream, 'label' | 'accountId'>>,
): Set<string> {
  const accounts = new Map<string, Set<string>>();
  for (const stream of streams) {
    const key = stream.label.toLowerCase();
    accounts.set(key, (accounts.get(key) ?? new Set()).add(stream.accountId));
  }
  return new Set([...accounts].filter(([, ids]) => ids.size > 1).map(([key]) => key));
}
