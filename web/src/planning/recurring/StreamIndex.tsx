import { useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { formatMoney } from '../../app/format';
import { accountLabel } from '../../money/transactions';
import { goneCount, indexOf, marqueeMs, sharedLabels, topSeverity } from './rules';
import type { RecurringStream, Severity } from './types';
import { FREQUENCY_LABEL, noMatch, SEVERITY_LABEL, showGoneLabel } from './wording';
import '../planning.css';
import './recurring.css';

interface StreamIndexProps {
  streams: RecurringStream[];
  selectedId: string | null;
  onSelect: (id: string) => void;
}

/** The searchable list of streams, grouped by direction. */
export function StreamIndex({ streams, selectedId, onSelect }: StreamIndexProps) {
  const [search, setSearch] = useState('');
  const [showGone, setShowGone] = useState(false);
  const groups = indexOf(streams, search, showGone);
  const gone = goneCount(streams);
  const empty = groups.outgoing.length === 0 && groups.incoming.length === 0;
  const shared = sharedLabels(streams);
  // The legend lists the dots the list shows.
  const shownSeverities = new Set(
    [...groups.outgoing, ...groups.incoming].map(topSeverity).filter((s) => s !== null),
  );
  return (
    <section className="recurring-index" aria-label="Streams">
      <input
        className="input"
        type="search"
        placeholder="Search streams"
        aria-label="Search recurring streams"
        value={search}
        onChange={(event) => {
          setSearch(event.target.value);
        }}
      />
      {(gone > 0 || showGone) && (
        <label className="recurring-show-gone">
          <input
            type="checkbox"
            checked={showGone}
            onChange={(event) => {
              setShowGone(event.target.checked);
            }}
          />
          {showGoneLabel(gone)}
        </label>
      )}
      {shownSeverities.size > 0 && (
        <ul className="recurring-legend muted" aria-label="Dots">
          {(Object.keys(SEVERITY_LABEL) as Severity[])
            .filter((severity) => shownSeverities.has(severity))
            .map((severity) => (
              <li key={severity}>
                <span className={`severity-dot severity-${severity}`} aria-hidden="true" />
                {SEVERITY_LABEL[severity]}
              </li>
            ))}
        </ul>
      )}
      {empty && (
        <p className="muted recurring-index-empty">
          {search.trim() !== '' ? noMatch(search) : 'No recurring streams yet.'}
        </p>
      )}
      {(
        [
          ['Going out', groups.outgoing],
          ['Coming in', groups.incoming],
        ] as const
      ).map(
        ([heading, list]) =>
          list.length > 0 && (
            <div key={heading} className="recurring-group">
              <h3 className="recurring-group-title">
                {heading} · {list.length}
              </h3>
              <ul className="recurring-rows">
                {list.map((stream) => (
                  <li key={stream.id}>
                    <StreamRow
                      stream={stream}
                      showAccount={shared.has(stream.label.toLowerCase())}
                      current={stream.id === selectedId}
                      onSelect={onSelect}
                    />
                  </li>
                ))}
              </ul>
            </div>
          ),
      )}
    </section>
  );
}

function StreamRow({
  stream,
  showAccount,
  current,
  onSelect,
}: {
  stream: RecurringStream;
  /** Another account has a stream of the same name: this row says which account it is. */
  showAccount: boolean;
  current: boolean;
  onSelect: (id: string) => void;
}) {
  const severity = topSeverity(stream);
  const boxRef = useRef<HTMLSpanElement>(null);
  const textRef = useRef<HTMLSpanElement>(null);
  const [overflow, setOverflow] = useState(0);
  useLayoutEffect(() => {
    const box = boxRef.current;
    const text = textRef.current;
    if (box && text) setOverflow(Math.max(0, text.scrollWidth - box.clientWidth));
  }, [stream.label]);
  const style = {
    '--marquee-shift': `-${String(overflow)}px`,
    '--marquee-ms': `${String(marqueeMs(overflow))}ms`,
  } as CSSProperties;
  return (
    <button
      type="button"
      className="recurring-row"
      aria-current={current ? 'true' : undefined}
      onClick={() => {
        onSelect(stream.id);
      }}
    >
      {severity ? (
        <span
          className={`severity-dot severity-${severity}`}
          role="img"
          aria-label={SEVERITY_LABEL[severity]}
          title={SEVERITY_LABEL[severity]}
        />
      ) : (
        <span className="severity-dot" aria-hidden="true" />
      )}
      <span className="recurring-row-name">
        <span ref={boxRef} className="recurring-row-label">
          <span ref={textRef} className={overflow > 0 ? 'marquee' : undefined} style={style}>
            {stream.label}
          </span>
        </span>
        {showAccount && (
          <span className="recurring-row-account muted">
            {accountLabel(stream.accountName, stream.accountMask)}
          </span>
        )}
      </span>
      <span className="recurring-row-frequency muted">{FREQUENCY_LABEL[stream.frequency]}</span>
      <span className="recurring-row-amount">{formatMoney(stream.averageCents)}</span>
    </button>
  );
}
