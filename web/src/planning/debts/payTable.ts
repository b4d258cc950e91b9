// What to pay in one month of the plan, with captions that say what changed since the month before.

import { daysInMonth, shortDate } from '../../app/format/dates';
import { formatMoney } from '../../app/format/money';
import type { Lane, MonthRecord, Payment } from './payoff';
import { monthLong, monthName, monthShort } from './wording';

export interface PayDebt {
  accountId: string;
  name: string;
  minimumPaymentCents: number | null;
  nextDueDate: string | null;
}

export interface PayRow {
  accountId: string;
  name: string;
  due: string;
  /** null shows "—". */
  minimumCents: number | null;
  extraCents: number;
  payCents: number;
  struck: boolean;
  caption: { text: string; tone: 'positive' | 'secondary' | 'muted' } | null;
}

export interface PayTable {
  heading: string;
  /** Beside the heading: the month's name for the first month, the cleared debts after one. */
  aside: string | null;
  rows: PayRow[];
  total: { minimumCents: number; extraCents: number; payCents: number; caption: string };
}

const paid = (payment: Payment) => payment.minimumCents + payment.extraCents;

/** The debts paid off during `month` (paid something and ended at zero). */
export function clearedIn(month: MonthRecord): Payment[] {
  return month.payments.filter((payment) => payment.cleared && paid(payment) > 0);
}

/** The debts named in a caption: the one name, or "<n> debts". */
const namesOf = (payments: readonly Payment[], debts: ReadonlyMap<string, PayDebt>) =>
  payments.length === 1
    ? (debts.get(payments[0]?.accountId ?? '')?.name ?? '')
    : `${String(payments.length)} debts`;

/** The due day of the debt in `month`, capped at the month's last day: "Sep 12", or "—". */
function dueIn(month: string, debt: PayDebt | undefined): { text: string; day: number | null } {
  if (!debt?.nextDueDate) return { text: '—', day: null };
  const day = Math.min(Number(debt.nextDueDate.slice(8, 10)), daysInMonth(month));
  return { text: shortDate(`${month}-${String(day).padStart(2, '0')}`), day };
}

/**
 * The table of `month`; `previous` is the month before it in the plan (none for the first one).
 * `first` says whether `month` is the plan's first month.
 */
export function payTable(
  month: MonthRecord,
  previous: MonthRecord | null,
  first: boolean,
  lanes: readonly Lane[],
  debts: ReadonlyMap<string, PayDebt>,
  extraCents: number,
): PayTable {
  const justCleared = previous ? clearedIn(previous) : [];
  const previousName = previous ? monthName(previous.month) : '';
  const previousPaid = new Map(
    previous?.payments.map((payment) => [payment.accountId, paid(payment)]) ?? [],
  );
  const positioned = new Set(
    lanes.filter((lane) => lane.position !== null).map((lane) => lane.accountId),
  );
  const focus = lanes.find(
    (lane) =>
      positioned.has(lane.accountId) &&
      month.payments.find((payment) => payment.accountId === lane.accountId)?.cleared === false,
  );

  const explanation = () => {
    if (justCleared.length === 0) return '';
    if (justCleared.length > 1) {
      const sum = justCleared.reduce(
        (total, payment) => total + (debts.get(payment.accountId)?.minimumPaymentCents ?? 0),
        0,
      );
      return ` · ${formatMoney(sum)} a month freed by ${String(justCleared.length)} debts now lands here`;
    }
    const debt = debts.get(justCleared[0]?.accountId ?? '');
    const withExtra = extraCents > 0;
    return (
      ` · ${debt?.name ?? ''}'s ${formatMoney(debt?.minimumPaymentCents ?? 0)} minimum` +
      (withExtra ? ` and the ${formatMoney(extraCents)} extra now land here` : ' now lands here')
    );
  };

  const live: Array<PayRow & { day: number | null }> = [];
  const struck: Array<PayRow & { day: number | null }> = [];
  for (const payment of month.payments) {
    const debt = debts.get(payment.accountId);
    const name = debt?.name ?? '';
    const pay = paid(payment);
    if (payment.cleared && pay === 0) {
      const before = previous?.payments.find((p) => p.accountId === payment.accountId);
      if (previous && before?.cleared && paid(before) > 0) {
        struck.push({
          accountId: payment.accountId,
          name,
          due: '—',
          minimumCents: null,
          extraCents: 0,
          payCents: 0,
          struck: true,
          caption: {
            text: `Cleared ${monthShort(previous.month)} · was ${formatMoney(paid(before))}`,
            tone: 'muted',
          },
          day: null,
        });
      }
      continue;
    }
    let caption: PayRow['caption'] = null;
    if (previous) {
      if (payment.cleared) {
        caption = { text: 'Clears', tone: 'positive' };
      } else {
        const d = pay - (previousPaid.get(payment.accountId) ?? 0);
        if (d === 0) caption = { text: `Same as ${previousName}`, tone: 'secondary' };
        else if (d < 0)
          caption = { text: `− ${formatMoney(-d)} vs ${previousName}`, tone: 'secondary' };
        else {
          const why = focus?.accountId === payment.accountId ? explanation() : '';
          caption = { text: `+ ${formatMoney(d)} vs ${previousName}${why}`, tone: 'positive' };
        }
      }
    }
    const due = dueIn(month.month, debt);
    live.push({
      accountId: payment.accountId,
      name,
      due: due.text,
      minimumCents: payment.minimumCents,
      extraCents: payment.extraCents,
      payCents: pay,
      struck: false,
      caption,
      day: due.day,
    });
  }
  const byDay = (a: { day: number | null }, b: { day: number | null }) =>
    (a.day ?? Number.POSITIVE_INFINITY) - (b.day ?? Number.POSITIVE_INFINITY);
  live.sort(byDay);
  const rows: PayRow[] = [...live, ...struck].map((row) => ({
    accountId: row.accountId,
    name: row.name,
    due: row.due,
    minimumCents: row.minimumCents,
    extraCents: row.extraCents,
    payCents: row.payCents,
    struck: row.struck,
    caption: row.caption,
  }));

  const minimumCents = rows.reduce((sum, row) => sum + (row.minimumCents ?? 0), 0);
  const extra = rows.reduce((sum, row) => sum + row.extraCents, 0);
  const payCents = rows.reduce((sum, row) => sum + row.payCents, 0);
  let caption = 'Total';
  if (!first && previous) {
    const difference = payCents - previous.paidCents;
    caption =
      difference === 0
        ? `Total · same outlay as ${previousName}`
        : difference > 0
          ? `Total · ${formatMoney(difference)} more than ${previousName}`
          : `Total · ${formatMoney(-difference)} less than ${previousName}`;
  }

  return {
    heading: first ? 'Pay this month' : `Pay in ${monthLong(month.month)}`,
    aside: first
      ? monthLong(month.month)
      : justCleared.length > 0
        ? `First month after ${namesOf(justCleared, debts)} cleared`
        : null,
    rows,
    total: { minimumCents, extraCents: extra, payCents, caption },
  };
}
