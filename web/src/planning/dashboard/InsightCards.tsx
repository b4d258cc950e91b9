import { useState } from 'react';
import { Link } from 'react-router';
import { formatMoney, MONTH_NAMES, shortDate } from '../../app/format';
import { useWidth } from '../useWidth';
import { nearest } from '../chart';
import {
  CASH_FLOW_HEIGHT,
  CASH_FLOW_WIDTH,
  cashFlowAxis,
  cashFlowBars,
  commitmentsGauge,
  defaultMonth,
  hasActivity,
  keptPercent,
  monthShort,
  paceBar,
  paceFooter,
} from './geometry';
import type { CashFlow, Commitments, Pace } from './types';
import '../planning.css';
import './dashboard.css';

/** An insight card's three states. */
export type Loaded<T> = { state: 'loading' } | { state: 'failed' } | { state: 'shown'; value: T };

export function InsightCard<T>({
  title,
  label,
  height,
  loaded,
  children,
}: {
  title: string;
  label: string;
  height: number;
  loaded: Loaded<T>;
  children: (value: T) => React.ReactNode;
}) {
  return (
    <section
      className="planning-card insight-card"
      aria-label={title}
      data-loading={loaded.state === 'loading' ? '' : undefined}
      data-failed={loaded.state === 'failed' ? '' : undefined}
    >
      {loaded.state === 'loading' && <div className="placeholder" style={{ height }} />}
      {loaded.state === 'failed' && (
        <p role="alert" className="negative">
          Couldn't load {label}
        </p>
      )}
      {loaded.state === 'shown' && children(loaded.value)}
    </section>
  );
}

export function CashFlowView({ cashFlow }: { cashFlow: CashFlow }) {
  const { months } = cashFlow;
  const [hover, setHover] = useState<number | null>(null);
  const [ref, width] = useWidth(CASH_FLOW_WIDTH);
  const active = hasActivity(months);
  const index = hover ?? defaultMonth(months);
  const month = months[index];
  const { bars, baseline } = cashFlowBars(months, width);
  const kept = month ? keptPercent(month) : null;
  return (
    <>
      <h2 className="planning-card-title">Cash flow</h2>
      {month && (
        <p
          className={month.netCents < 0 ? 'insight-headline negative' : 'insight-headline positive'}
        >
          {formatMoney(month.netCents)}
        </p>
      )}
      {!active ? (
        <p className="muted">No activity yet</p>
      ) : (
        <>
          {month && (
            <p className="muted insight-subline">
              {monthShort(month.month)} · in {formatMoney(month.inCents)} · out{' '}
              {formatMoney(month.outCents)}
              {kept !== null && ` · ${String(kept)}% kept`}
            </p>
          )}
          <ul className="cashflow-legend" aria-label="Legend">
            <li className="legend-in">In</li>
            <li className="legend-out">Out</li>
            <li className="legend-net">Net</li>
          </ul>
          <div ref={ref} className="cashflow-chart">
            <svg
              role="img"
              aria-label="Cash flow by month"
              width={width}
              height={CASH_FLOW_HEIGHT}
              viewBox={`0 0 ${String(width)} ${String(CASH_FLOW_HEIGHT)}`}
              onMouseMove={(event) => {
                const box = event.currentTarget.getBoundingClientRect();
                setHover(
                  nearest(
                    bars.map((bar) => bar.centre),
                    event.clientX - box.left,
                  ),
                );
              }}
              onMouseLeave={() => {
                setHover(null);
              }}
            >
              {hover !== null && bars[hover] && (
                <rect
                  className="cashflow-slot"
                  x={bars[hover].slotX}
                  y={0}
                  width={bars[hover].slotWidth}
                  height={CASH_FLOW_HEIGHT}
                />
              )}
              {bars.map((bar, i) => (
                <g key={months[i]?.month ?? i} opacity={months[i]?.partial ? 0.7 : 1}>
                  <rect
                    className="cashflow-in"
                    x={bar.barX}
                    y={bar.inY}
                    width={bar.barWidth}
                    height={bar.inHeight}
                  />
                  <rect
                    className="cashflow-out"
                    x={bar.barX}
                    y={bar.outY}
                    width={bar.barWidth}
                    height={bar.outHeight}
                  />
                  <circle className="cashflow-net" cx={bar.centre} cy={bar.netY} r={2.2} />
                </g>
              ))}
              <line className="cashflow-baseline" x1={0} x2={width} y1={baseline} y2={baseline} />
            </svg>
            <div className="cashflow-axis">
              {cashFlowAxis(months).map((label) => (
                <span
                  key={`${label.label}@${String(label.at)}`}
                  className={`axis-${label.align}`}
                  style={{ left: `${String(label.at * 100)}%` }}
                >
                  {label.label}
                </span>
              ))}
            </div>
          </div>
        </>
      )}
    </>
  );
}

export function CommitmentsView({ commitments: c }: { commitments: Commitments }) {
  const hasBills = c.bills.length > 0;
  if (!hasBills && c.availableCents === 0) {
    return (
      <>
        <h2 className="planning-card-title">Available cash</h2>
        <p className="muted">No recurring bills due in the next 14 days</p>
      </>
    );
  }
  const gauge = commitmentsGauge(c.availableCents, c.dueCents, hasBills);
  const headline = hasBills ? c.cushionCents : c.availableCents;
  return (
    <>
      <div className="insight-top">
        <h2 className="planning-card-title">
          {hasBills ? 'Cushion after bills' : 'Available cash'}
        </h2>
        <Link to="/recurring">14 days →</Link>
      </div>
      <p className={headline < 0 ? 'insight-headline negative' : 'insight-headline'}>
        {formatMoney(headline)}
      </p>
      <p className="muted insight-subline">
        {hasBills
          ? `${formatMoney(c.availableCents)} available · ${formatMoney(c.dueCents)} due by ${shortDate(c.windowEnd)}`
          : 'No recurring bills due in the next 14 days'}
      </p>
      <div className="gauge" aria-hidden="true">
        {hasBills && (
          <span
            className={`gauge-committed tone-${gauge.tone}`}
            style={{ width: `${String(gauge.committedWidth)}%` }}
          />
        )}
        <span className="gauge-free" />
      </div>
      {hasBills && (
        <div className="gauge-labels">
          {gauge.percent === null ? (
            <span className="negative">No available cash</span>
          ) : (
            <span>Committed {gauge.percent}%</span>
          )}
          <span>Free</span>
        </div>
      )}
      {c.lowest && (
        <Link to="/recurring" className="commitments-lowest">
          Lowest in 30 days{' '}
          <span className={c.lowest.balanceCents < 0 ? 'negative' : undefined}>
            {formatMoney(c.lowest.balanceCents)}
          </span>{' '}
          · {shortDate(c.lowest.date)}
        </Link>
      )}
      {hasBills && (
        <ul className="commitments-bills">
          {c.bills.slice(0, 3).map((bill) => (
            <li key={`${bill.streamId}-${bill.date}`}>
              <span className="muted">{shortDate(bill.date)}</span>
              <span>{bill.label}</span>
              <span>{formatMoney(bill.cents)}</span>
            </li>
          ))}
        </ul>
      )}
      {c.bills.length > 3 && <Link to="/recurring">{c.bills.length - 3} more · view all →</Link>}
    </>
  );
}

export function PaceView({ pace }: { pace: Pace }) {
  const bar = paceBar(pace);
  const footer = paceFooter(pace);
  const monthName = MONTH_NAMES[Number(pace.month.slice(5, 7)) - 1] ?? '';
  return (
    <>
      <h2 className="planning-card-title">{monthName} pace</h2>
      <p className="insight-headline">{formatMoney(pace.spentCents)}</p>
      <p className="muted insight-subline">
        Day {pace.dayOfMonth} of {pace.daysInMonth}
        {pace.typicalToDateCents !== null &&
          ` · typical by now ${formatMoney(pace.typicalToDateCents)}`}
      </p>
      <div className="pace-bar" aria-hidden="true">
        <span
          className={bar.over ? 'pace-fill tone-negative' : 'pace-fill tone-accent'}
          style={{ width: `${String(Math.min(1, bar.fill) * 100)}%` }}
        />
        {bar.tick !== null && (
          <span className="pace-tick" style={{ left: `${String(Math.min(1, bar.tick) * 100)}%` }} />
        )}
        <span
          className="pace-marker"
          style={{ left: `${String(Math.min(1, bar.marker) * 100)}%` }}
        />
      </div>
      <div className="pace-labels muted">
        <span>$0</span>
        {bar.tickWord && bar.tick !== null && (
          <span className="pace-tick-word" style={{ left: `${String(bar.tick * 100)}%` }}>
            typical
          </span>
        )}
        <span>↦ {formatMoney(pace.projectedCents)}</span>
      </div>
      <p className="pace-footer">
        {footer.mark && <span className={footer.mark.tone}>{footer.mark.text}</span>}
        {footer.text}
      </p>
    </>
  );
}
