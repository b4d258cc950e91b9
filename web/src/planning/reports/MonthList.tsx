import { formatMoney } from '../../app/format';
import { monthLabel, TREND_HEIGHT, TREND_WIDTH, trendPoints } from './rules';
import type { ReportMonth } from './types';
import '../planning.css';
import './reports.css';

interface MonthListProps {
  months: ReportMonth[];
  selected: string | null;
  onSelect: (month: string) => void;
}

/** The months a report exists for, newest first; the selected one is marked current. */
export function MonthList({ months, selected, onSelect }: MonthListProps) {
  return (
    <nav className="report-months" aria-label="Report months">
      <ul>
        {months.map((entry) => {
          const tone = entry.netCents < 0 ? 'negative' : 'positive';
          const points = trendPoints(entry.series);
          return (
            <li key={entry.month}>
              <button
                type="button"
                className="report-month"
                aria-current={entry.month === selected ? 'true' : undefined}
                onClick={() => {
                  onSelect(entry.month);
                }}
              >
                <span className="report-month-title">
                  {monthLabel(entry.month)}
                  {entry.partial && <span className="badge">MTD</span>}
                </span>
                <span className={`report-month-net num ${tone}`}>
                  {formatMoney(entry.netCents)}
                </span>
                {points && (
                  <svg
                    className={`report-trend ${tone}`}
                    width={TREND_WIDTH}
                    height={TREND_HEIGHT}
                    viewBox={`0 0 ${String(TREND_WIDTH)} ${String(TREND_HEIGHT)}`}
                    aria-hidden="true"
                  >
                    <polyline points={points} />
                  </svg>
                )}
                <span className="report-month-flow num muted">
                  <span>{formatMoney(entry.inCents)}</span>
                  <span>{formatMoney(-entry.outCents)}</span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
