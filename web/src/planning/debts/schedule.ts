// The payoff schedule: the plan's months grouped by year, with captions of what clears when.

import { formatMoney } from '../../app/format/money';
import type { Lane, MonthRecord } from './payoff';
import { monthShort } from './wording';

export interface ScheduleDebt {
  accountId: string;
  name: string;
  minimumPaymentCents: number | null;
}

export interface ScheduleYear {
  year: string;
  caption: string;
  paidCents: number;
  interestCents: number;
  owedCents: number;
  months: MonthRecord[];
}

/** "Debt-free Jul 2027 · 11 months · $1,234.56 in interest", or the never-clears line. */
export function scheduleSummary(
  months: readonly MonthRecord[],
  debtFreeMonth: string | null,
): string {
  const interest = formatMoney(months.reduce((sum, month) => sum + month.interestCents, 0));
  if (debtFreeMonth === null) return `Does not clear within 50 years · ${interest} in interest`;
  const n = months.length;
  return `Debt-free ${monthShort(debtFreeMonth)} · ${String(n)} ${n === 1 ? 'month' : 'months'} · ${interest} in interest`;
}

/** The debt whose extra a clearing lane's minimum rolls to: the next positioned lane still owing. */
function nextOf(lane: Lane, lanes: readonly Lane[]): Lane | undefined {
  const { position, clearMonth } = lane;
  if (position === null || clearMonth === null) return undefined;
  return lanes.find(
    (other) =>
      other.position !== null &&
      other.position > position &&
      (other.clearMonth === null || other.clearMonth > clearMonth),
  );
}

export function scheduleYears(
  months: readonly MonthRecord[],
  lanes: readonly Lane[],
  debts: ReadonlyMap<string, ScheduleDebt>,
  debtFreeMonth: string | null,
): ScheduleYear[] {
  const groups = new Map<string, MonthRecord[]>();
  for (const month of months) {
    const year = month.month.slice(0, 4);
    const list = groups.get(year) ?? [];
    list.push(month);
    groups.set(year, list);
  }
  const firstMonth = months[0];
  // Lanes already clear at the start: cleared in the first month with nothing paid.
  const clearAtStart = new Set(
    firstMonth?.payments
      .filter((p) => p.cleared && p.minimumCents + p.extraCents === 0)
      .map((p) => p.accountId) ?? [],
  );
  const clearing = lanes
    .flatMap((lane) =>
      lane.reason === 'clears' && lane.clearMonth !== null
        ? [{ lane, clearMonth: lane.clearMonth }]
        : [],
    )
    .sort((a, b) => (a.clearMonth < b.clearMonth ? -1 : a.clearMonth > b.clearMonth ? 1 : 0));

  return [...groups.entries()].map(([year, list], index) => {
    const parts: string[] = [];
    if (index === 0) {
      const from = monthShort(list[0]?.month ?? null).slice(0, 3);
      const to = monthShort(list.at(-1)?.month ?? null).slice(0, 3);
      parts.push(from === to ? from : `${from} to ${to}`);
    }
    for (const { lane, clearMonth } of clearing) {
      if (clearMonth.slice(0, 4) !== year) continue;
      const debt = debts.get(lane.accountId);
      parts.push(`${debt?.name ?? ''} clears ${monthShort(clearMonth)}`);
      const next = nextOf(lane, lanes);
      if (debt?.minimumPaymentCents != null && next && !clearAtStart.has(lane.accountId)) {
        parts.push(
          `${formatMoney(debt.minimumPaymentCents)} a month rolls to ${debts.get(next.accountId)?.name ?? ''}`,
        );
      }
    }
    if (debtFreeMonth !== null && debtFreeMonth.slice(0, 4) === year) parts.push('debt-free');
    return {
      year,
      caption: parts.join(' · '),
      paidCents: list.reduce((sum, month) => sum + month.paidCents, 0),
      interestCents: list.reduce((sum, month) => sum + month.interestCents, 0),
      owedCents: list.at(-1)?.balanceAfterCents ?? 0,
      months: list,
    };
  });
}
