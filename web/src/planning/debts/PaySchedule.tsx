import { ChevronDown, ChevronRight } from 'lucide-react';
import { Fragment, useId, useMemo, useState } from 'react';
import { formatMoney } from '../../app/format/money';
import { Button } from '../../app/ui/Button';
import type { Lane, MonthRecord } from './payoff';
import { payTable, type PayDebt } from './payTable';
import { scheduleSummary, scheduleYears, type ScheduleDebt } from './schedule';
import { DASH, monthShort } from './wording';
import './debts.css';

interface PayTableViewProps {
  month: MonthRecord;
  previous: MonthRecord | null;
  first: boolean;
  lanes: readonly Lane[];
  debts: ReadonlyMap<string, PayDebt>;
  extraCents: number;
  /** Heading level: a page section, or a table inside the schedule. */
  level: 'h2' | 'h4';
}

/** What to pay in one month. */
export function PayTableView({
  month,
  previous,
  first,
  lanes,
  debts,
  extraCents,
  level: Heading,
}: PayTableViewProps) {
  const table = payTable(month, previous, first, lanes, debts, extraCents);
  const headingId = useId();
  return (
    <div className="debt-pay">
      <div className="debt-pay-head">
        <Heading id={headingId} className="debt-section-title">
          {table.heading}
        </Heading>
        {table.aside && <span className="debt-pay-aside">{table.aside}</span>}
      </div>
      <table className="debt-table" aria-labelledby={headingId}>
        <thead>
          <tr>
            <th scope="col">Due</th>
            <th scope="col">Debt</th>
            <th scope="col" className="debt-num">
              Minimum
            </th>
            <th scope="col" className="debt-num">
              Extra
            </th>
            <th scope="col" className="debt-num">
              Pay
            </th>
          </tr>
        </thead>
        <tbody>
          {table.rows.map((row) => (
            <tr key={row.accountId} data-struck={row.struck ? '' : undefined}>
              <td>{row.due}</td>
              <td>
                <span className="debt-pay-name">{row.name}</span>
                {row.caption && (
                  <span className={`debt-caption debt-tone-${row.caption.tone}`}>
                    {row.caption.text}
                  </span>
                )}
              </td>
              <td className="debt-num">
                {row.minimumCents === null ? DASH : formatMoney(row.minimumCents)}
              </td>
              <td className={row.extraCents > 0 ? 'debt-num debt-tone-accent' : 'debt-num'}>
                {row.extraCents > 0 ? formatMoney(row.extraCents) : DASH}
              </td>
              <td className="debt-num">{formatMoney(row.payCents)}</td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr>
            <th scope="row" colSpan={2}>
              {table.total.caption}
            </th>
            <td className="debt-num">{formatMoney(table.total.minimumCents)}</td>
            <td className={table.total.extraCents > 0 ? 'debt-num debt-tone-accent' : 'debt-num'}>
              {table.total.extraCents > 0 ? formatMoney(table.total.extraCents) : DASH}
            </td>
            <td className="debt-num">{formatMoney(table.total.payCents)}</td>
          </tr>
        </tfoot>
      </table>
    </div>
  );
}

interface ScheduleViewProps {
  months: readonly MonthRecord[];
  lanes: readonly Lane[];
  debts: ReadonlyMap<string, PayDebt & ScheduleDebt>;
  debtFreeMonth: string | null;
  extraCents: number;
}

/** The year-by-year, month-by-month schedule, collapsed at first. */
export function ScheduleView({
  months,
  lanes,
  debts,
  debtFreeMonth,
  extraCents,
}: ScheduleViewProps) {
  const [shown, setShown] = useState(false);
  const years = useMemo(
    () => scheduleYears(months, lanes, debts, debtFreeMonth),
    [months, lanes, debts, debtFreeMonth],
  );
  const [chosenYear, setOpenYear] = useState<string | null>(years[0]?.year ?? null);
  const [openMonth, setOpenMonth] = useState<string | null>(null);
  // A year that is gone after a change gives way to the first one.
  const openYear =
    chosenYear === null || years.some((year) => year.year === chosenYear)
      ? chosenYear
      : (years[0]?.year ?? null);
  const bodyId = useId();
  const columns = months[0]?.payments.map((payment) => payment.accountId) ?? [];
  const totalPaid = months.reduce((sum, month) => sum + month.paidCents, 0);
  const totalInterest = months.reduce((sum, month) => sum + month.interestCents, 0);

  return (
    <section className="debt-schedule" aria-labelledby={`${bodyId}-title`}>
      <div className="debt-schedule-head">
        <div>
          <h2 id={`${bodyId}-title`} className="debt-section-title">
            Schedule
          </h2>
          <p className="debt-hint">{scheduleSummary(months, debtFreeMonth)}</p>
        </div>
        <Button
          kind="quiet"
          aria-expanded={shown}
          aria-controls={bodyId}
          onClick={() => {
            setShown((value) => !value);
          }}
        >
          {shown ? 'Hide schedule' : 'Show schedule'}
        </Button>
      </div>
      <div id={bodyId} hidden={!shown}>
        {shown && (
          <table className="debt-table debt-years">
            <thead>
              <tr>
                <th scope="col">Year</th>
                <th scope="col">
                  <span className="visually-hidden">What happens</span>
                </th>
                <th scope="col" className="debt-num">
                  Paid
                </th>
                <th scope="col" className="debt-num">
                  Interest
                </th>
                <th scope="col" className="debt-num">
                  Owed at year end
                </th>
              </tr>
            </thead>
            <tbody>
              {years.map((year) => {
                const open = year.year === openYear;
                return (
                  <Fragment key={year.year}>
                    <tr>
                      <th scope="row">
                        <button
                          type="button"
                          className="debt-expand"
                          aria-expanded={open}
                          onClick={() => {
                            setOpenYear(open ? null : year.year);
                            setOpenMonth(null);
                          }}
                        >
                          {open ? (
                            <ChevronDown aria-hidden="true" />
                          ) : (
                            <ChevronRight aria-hidden="true" />
                          )}
                          {year.year}
                        </button>
                      </th>
                      <td className="debt-caption">{year.caption}</td>
                      <td className="debt-num">{formatMoney(year.paidCents)}</td>
                      <td className="debt-num">{formatMoney(year.interestCents)}</td>
                      <td
                        className={
                          year.owedCents === 0 ? 'debt-num debt-tone-positive' : 'debt-num'
                        }
                      >
                        {formatMoney(year.owedCents)}
                      </td>
                    </tr>
                    {open && (
                      <tr className="debt-year-months">
                        <td colSpan={5}>
                          <div className="debt-scroll">
                            <table
                              className="debt-table debt-months"
                              aria-label={`Months of ${year.year}`}
                            >
                              <thead>
                                <tr>
                                  <th scope="col">Month</th>
                                  {columns.map((id) => (
                                    <th key={id} scope="col" className="debt-num">
                                      {debts.get(id)?.name ?? ''}
                                    </th>
                                  ))}
                                  <th scope="col" className="debt-num">
                                    Interest
                                  </th>
                                  <th scope="col" className="debt-num">
                                    Owed after
                                  </th>
                                </tr>
                              </thead>
                              <tbody>
                                {year.months.map((month) => {
                                  const index = months.indexOf(month);
                                  const monthOpen = openMonth === month.month;
                                  return (
                                    <Fragment key={month.month}>
                                      <tr>
                                        <th scope="row">
                                          <button
                                            type="button"
                                            className="debt-expand"
                                            aria-expanded={monthOpen}
                                            onClick={() => {
                                              setOpenMonth(monthOpen ? null : month.month);
                                            }}
                                          >
                                            {monthShort(month.month)}
                                          </button>
                                        </th>
                                        {columns.map((id) => {
                                          const payment = month.payments.find(
                                            (p) => p.accountId === id,
                                          );
                                          const paid = payment
                                            ? payment.minimumCents + payment.extraCents
                                            : 0;
                                          if (!payment || (payment.cleared && paid === 0)) {
                                            return (
                                              <td key={id} className="debt-num debt-tone-muted">
                                                {DASH}
                                              </td>
                                            );
                                          }
                                          return (
                                            <td
                                              key={id}
                                              className={
                                                payment.cleared
                                                  ? 'debt-num debt-tone-positive'
                                                  : 'debt-num'
                                              }
                                            >
                                              {payment.cleared
                                                ? `${formatMoney(paid)} · clears`
                                                : formatMoney(paid)}
                                            </td>
                                          );
                                        })}
                                        <td className="debt-num">
                                          {formatMoney(month.interestCents)}
                                        </td>
                                        <td className="debt-num">
                                          {formatMoney(month.balanceAfterCents)}
                                        </td>
                                      </tr>
                                      {monthOpen && (
                                        <tr>
                                          <td colSpan={columns.length + 3}>
                                            <PayTableView
                                              month={month}
                                              previous={months[index - 1] ?? null}
                                              first={index === 0}
                                              lanes={lanes}
                                              debts={debts}
                                              extraCents={extraCents}
                                              level="h4"
                                            />
                                          </td>
                                        </tr>
                                      )}
                                    </Fragment>
                                  );
                                })}
                              </tbody>
                            </table>
                          </div>
                        </td>
                      </tr>
                    )}
                  </Fragment>
                );
              })}
            </tbody>
            <tfoot>
              <tr>
                <th scope="row" colSpan={2}>
                  Total
                </th>
                <td className="debt-num">{formatMoney(totalPaid)}</td>
                <td className="debt-num">{formatMoney(totalInterest)}</td>
                <td />
              </tr>
            </tfoot>
          </table>
        )}
      </div>
    </section>
  );
}
