import { useState } from 'react';
import { addDays, formatMoney, shortDate } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { Select } from '../../app/ui/Select';
import { topSeverity } from '../recurring/rules';
import type { RecurringStream } from '../recurring/types';
import { longDate } from '../recurring/wording';
import { useWidth } from '../useWidth';
import { EntryDialog } from './EntryDialog';
import {
  accountLabel,
  accountOptions,
  ALL_ACCOUNTS_ID,
  balanceChart,
  CHART_HEIGHT,
  eventKind,
  eventsLine,
  FORECAST_DAYS,
  stripTicks,
} from './rules';
import { nearest } from '../chart';
import type { Forecast, ForecastEvent } from './types';
import { HoverMark } from '../HoverMark';
import '../planning.css';
import './forecast.css';

interface ForecastSectionProps {
  forecast: Forecast | null;
  streams: RecurringStream[];
  today: string;
  selectedId: string | null;
  onSelect: (id: string) => void;
  reloadForecast: () => Promise<unknown>;
}

const KIND_LABEL = { predicted: null, adjusted: 'Adjusted', planned: 'Planned' } as const;

/** The next thirty days of one cash account, or of all of them together. */
export function ForecastSection({
  forecast,
  streams,
  today,
  selectedId,
  onSelect,
  reloadForecast,
}: ForecastSectionProps) {
  const [chosen, setChosen] = useState<string | null>(null);
  const [hover, setHover] = useState<number | null>(null);
  const [editing, setEditing] = useState<ForecastEvent | null>(null);
  const [chartRef, width] = useWidth(640);
  const [stripHover, setStripHover] = useState<string | null>(null);

  const options = forecast ? accountOptions(forecast.accounts) : [];
  const account = options.find((option) => option.id === chosen) ?? options[0] ?? null;
  const real = account !== null && account.id !== ALL_ACCOUNTS_ID;
  /** Recurring transfers are projected too, but are no stream of the list: they have no page to show. */
  const listed = (streamId: string | null): streamId is string => streamId !== null && streams.some((s) => s.id === streamId);
  const severityOf = (streamId: string | null) => {
    const stream = streamId === null ? undefined : streams.find((s) => s.id === streamId);
    return stream ? topSeverity(stream) : null;
  };
  const points = account?.points ?? [];
  const chart = balanceChart(points, width);
  const focus = hover !== null ? points[hover] : (account?.lowest ?? undefined);
  const events = account?.events ?? [];
  const ticks = stripTicks(events, today);
  const savedIds = new Set(events.filter((event) => event.manual).map((event) => event.id));

  const openEvent = (event: ForecastEvent) => {
    if (real) setEditing(event);
  };

  return (
    <section className="forecast" aria-label="Next 30 days">
      {account !== null && (
        <div className="forecast-top">
          <div className="forecast-headline">
            <p className="forecast-caption muted">
              {hover !== null && focus ? shortDate(focus.date) : 'Lowest balance ahead'}
            </p>
            {focus ? (
              <>
                <p
                  className={
                    focus.balanceCents < 0 ? 'forecast-balance negative' : 'forecast-balance'
                  }
                >
                  {formatMoney(focus.balanceCents)}
                </p>
                <p className="muted forecast-line">
                  {hover !== null ? 'Estimated balance' : `On ${longDate(focus.date)}`}
                  {eventsLine(events, focus.date) !== '' && ` · ${eventsLine(events, focus.date)}`}
                </p>
              </>
            ) : (
              <p className="muted">No balance for this account yet. Sync it to start a forecast.</p>
            )}
          </div>
          <div className="forecast-account">
            {options.length > 1 ? (
              <Select
                label="Forecast account"
                value={account.id}
                options={options.map((option) => ({
                  value: option.id,
                  label: accountLabel(option),
                }))}
                onChange={(id) => {
                  setChosen(id);
                  setHover(null);
                }}
              />
            ) : (
              <span className="muted">{accountLabel(account)}</span>
            )}
          </div>
        </div>
      )}

      <div className="forecast-strip" aria-label="Forecast events">
        {ticks.length === 0 && (
          <span className="muted forecast-strip-empty">
            Nothing predicted in the next {FORECAST_DAYS} days
          </span>
        )}
        {ticks.map((tick) => {
          const severity = severityOf(tick.event.streamId);
          const tone =
            severity === 'alert'
              ? 'alert'
              : severity === 'warn' || tick.event.manual
                ? 'warn'
                : tick.event.amountCents > 0
                  ? 'inflow'
                  : 'plain';
          const style = { left: `calc(${String(tick.offset * 100)}% + ${String(tick.shift)}px)` };
          const amount = formatMoney(tick.event.amountCents);
          return (
            <span key={tick.event.id} className="forecast-tick-wrap" style={style}>
              <button
                type="button"
                className={`forecast-tick tick-${tone}`}
                aria-label={`${tick.event.label} · ${amount} · ${tick.event.date}`}
                aria-current={
                  tick.event.streamId !== null && tick.event.streamId === selectedId
                    ? 'true'
                    : undefined
                }
                onMouseEnter={() => {
                  setStripHover(tick.event.id);
                }}
                onMouseLeave={() => {
                  setStripHover(null);
                }}
                onFocus={() => {
                  setStripHover(tick.event.id);
                }}
                onBlur={() => {
                  setStripHover(null);
                }}
                onClick={() => {
                  if (listed(tick.event.streamId)) onSelect(tick.event.streamId);
                  else openEvent(tick.event);
                }}
              />
              {stripHover === tick.event.id && (
                <span className={`forecast-pop pop-${tick.anchor}`} role="tooltip">
                  <strong>{tick.event.label}</strong>
                  <span>
                    {amount} · {longDate(tick.event.date)}
                  </span>
                </span>
              )}
            </span>
          );
        })}
      </div>

      {points.length > 0 && (
        <div ref={chartRef} className="forecast-chart">
          <svg
            role="img"
            aria-label="Estimated daily balance over the next 30 days"
            width={width}
            height={CHART_HEIGHT}
            viewBox={`0 0 ${String(width)} ${String(CHART_HEIGHT)}`}
            onMouseMove={(event) => {
              const box = event.currentTarget.getBoundingClientRect();
              setHover(nearest(chart.xs, event.clientX - box.left));
            }}
            onMouseLeave={() => {
              setHover(null);
            }}
          >
            {[0.25, 0.5, 0.75].map((at) => (
              <line
                key={at}
                className="chart-guide"
                x1={at * width}
                x2={at * width}
                y1={0}
                y2={CHART_HEIGHT}
              />
            ))}
            {chart.zeroY !== null && (
              <line className="chart-zero" x1={0} x2={width} y1={chart.zeroY} y2={chart.zeroY} />
            )}
            <path className="chart-line" d={chart.path} />
            <circle className="chart-dot" cx={chart.xs.at(-1)} cy={chart.ys.at(-1)} r={4} />
            {hover !== null && (
              <HoverMark x={chart.xs[hover]} y={chart.ys[hover]} height={CHART_HEIGHT} />
            )}
          </svg>
        </div>
      )}
      <div className="forecast-dates muted">
        <span>Today</span>
        <span>{shortDate(addDays(today, FORECAST_DAYS))}</span>
      </div>

      {account !== null && (
        <div className="forecast-events">
          {events.length === 0 ? (
            <p className="muted">Nothing predicted or planned in the next 30 days.</p>
          ) : (
            <ul className="forecast-event-list">
              {events.map((event) => {
                const kind = eventKind(event);
                const label = real
                  ? kind === 'predicted'
                    ? `Adjust ${event.label}`
                    : `Edit ${event.label}`
                  : `Show ${event.label}`;
                return (
                  <li key={event.id}>
                    <button
                      type="button"
                      className="forecast-event"
                      aria-label={label}
                      disabled={!real && !listed(event.streamId)}
                      onClick={() => {
                        if (real) setEditing(event);
                        else if (listed(event.streamId)) onSelect(event.streamId);
                      }}
                    >
                      <span className="forecast-event-date muted">{shortDate(event.date)}</span>
                      <span className="forecast-event-label">{event.label}</span>
                      {KIND_LABEL[kind] && <span className="badge">{KIND_LABEL[kind]}</span>}
                      <span
                        className={
                          event.amountCents > 0
                            ? 'forecast-event-amount positive'
                            : 'forecast-event-amount'
                        }
                      >
                        {formatMoney(event.amountCents)}
                      </span>
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
          <div className="forecast-plan">
            {real ? (
              <Button
                kind="secondary"
                data-writes=""
                onClick={() => {
                  setEditing({
                    id: crypto.randomUUID(),
                    streamId: null,
                    label: '',
                    date: addDays(today, 1),
                    amountCents: 0,
                    manual: true,
                  });
                }}
              >
                Plan a payment or deposit
              </Button>
            ) : (
              <span className="muted">Pick an account to plan a payment or deposit</span>
            )}
            {account.undatedSources > 0 && (
              <span className="muted">
                {account.undatedSources} without a next date not counted
              </span>
            )}
          </div>
        </div>
      )}

      {editing !== null && account !== null && real && (
        <EntryDialog
          accountId={account.id}
          event={editing}
          saved={savedIds.has(editing.id)}
          today={today}
          onClose={() => {
            setEditing(null);
          }}
          onChanged={() => {
            setEditing(null);
            void reloadForecast();
          }}
        />
      )}
    </section>
  );
}
