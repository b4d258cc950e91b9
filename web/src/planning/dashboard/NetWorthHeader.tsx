import { useState } from 'react';
import { formatMoney, shortDate } from '../../app/format';
import { useWidth } from '../useWidth';
import {
  changeArrow,
  HISTORY_HEIGHT,
  HISTORY_WIDTH,
  historyAxis,
  historyChart,
  labelAnchor,
  RANGES,
} from './geometry';
import { nearest } from '../chart';
import type { HistoryPoint, HistoryRange } from './types';
import { HoverMark } from '../HoverMark';
import '../planning.css';
import './dashboard.css';

export interface NetWorthHeaderProps {
  net: number;
  assets: number;
  debts: number;
  /** Null while the first history request is pending. */
  points: HistoryPoint[] | null;
  trackingSince: string | null;
  range: HistoryRange;
  onRange: (range: HistoryRange) => void;
  today: string;
}

/** Net worth, its change over the range and its chart; also the sign-in page's sample preview. */
export function NetWorthHeader({
  net,
  assets,
  debts,
  points,
  trackingSince,
  range,
  onRange,
  today,
}: NetWorthHeaderProps) {
  const [hover, setHover] = useState<number | null>(null);
  const [chartRef, width] = useWidth(HISTORY_WIDTH);
  const hovered = hover !== null && points ? points[hover] : undefined;
  const headline = hovered ? hovered.netCents : net;
  const shownAssets = hovered ? hovered.assetCents : assets;
  const shownDebts = hovered ? hovered.debtCents : debts;
  const split =
    shownDebts !== 0
      ? ` · ${formatMoney(shownAssets)} assets · ${formatMoney(shownDebts)} debts`
      : '';
  const charted = points !== null && points.length >= 2;
  const chart = charted ? historyChart(points, width) : null;
  const first = points?.[0];
  const last = points?.[points.length - 1];
  const shown = hovered ?? last;
  const change = first && shown ? shown.netCents - first.netCents : 0;
  const hoverX = hover !== null && chart ? chart.xs[hover] : undefined;

  return (
    <section className="networth" aria-labelledby="networth-title">
      <div className="networth-top">
        <h2 id="networth-title" className="networth-title">
          Net Worth
        </h2>
        <div className="networth-ranges" role="group" aria-label="History range">
          {RANGES.map((r) => (
            <button
              key={r.key}
              type="button"
              className="networth-range"
              aria-pressed={r.key === range}
              data-demo={`range-${r.key}`}
              onClick={() => {
                setHover(null);
                onRange(r.key);
              }}
            >
              {r.label}
            </button>
          ))}
        </div>
      </div>
      <p className={headline < 0 ? 'networth-amount negative' : 'networth-amount'}>
        {formatMoney(headline)}
      </p>
      {points === null ? (
        <>
          <div className="networth-subline placeholder" />
          <div className="networth-chart placeholder" style={{ height: HISTORY_HEIGHT }} />
        </>
      ) : points.length < 2 || !first ? (
        <p className="networth-subline muted">
          {trackingSince !== null
            ? `Tracking since ${shortDate(trackingSince)}`
            : 'Tracking starts on the next sync'}
          {split}
        </p>
      ) : (
        <p className="networth-subline muted">
          <span className={change < 0 ? 'negative' : 'positive'}>
            {changeArrow(change)} {formatMoney(Math.abs(change))}
          </span>{' '}
          since {shortDate(first.date)}
          {split}
        </p>
      )}
      {charted && chart && (
        <div ref={chartRef} className="networth-chart">
          <svg
            role="img"
            aria-label="Net worth over time"
            width={width}
            height={HISTORY_HEIGHT}
            viewBox={`0 0 ${String(width)} ${String(HISTORY_HEIGHT)}`}
            onMouseMove={(event) => {
              const box = event.currentTarget.getBoundingClientRect();
              setHover(nearest(chart.xs, event.clientX - box.left));
            }}
            onMouseLeave={() => {
              setHover(null);
            }}
          >
            <line
              className="chart-reference"
              x1={0}
              x2={width}
              y1={chart.referenceY}
              y2={chart.referenceY}
            />
            <path className="chart-line" d={chart.path} />
            <circle className="chart-dot" cx={chart.xs.at(-1)} cy={chart.ys.at(-1)} r={4} />
            {hover !== null && hovered && (
              <HoverMark x={chart.xs[hover]} y={chart.ys[hover]} height={HISTORY_HEIGHT} />
            )}
          </svg>
          {hovered && hoverX !== undefined && (
            <span
              className={`networth-hover-label anchor-${labelAnchor(hoverX, width)}`}
              style={{ left: hoverX }}
            >
              {shortDate(hovered.date)} · {formatMoney(hovered.netCents)}
            </span>
          )}
          <div className="chart-axis">
            {historyAxis(points, today).map((label, i) => (
              <span key={i}>{label}</span>
            ))}
          </div>
        </div>
      )}
    </section>
  );
}
