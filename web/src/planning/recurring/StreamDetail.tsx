import { useEffect, useState } from 'react';
import { formatMoney } from '../../app/format';
import { Button, TextButton } from '../../app/ui/Button';
import { busyAs, useAction } from '../../app/ui/useAction';
import { dismissFlag, loadStream, restoreFlag } from './api';
import { LifecycleDialog } from './LifecycleDialog';
import { siblingsOf, timelineOf } from './rules';
import type { RecurringStream, StreamCharge } from './types';
import { FREQUENCY_LABEL, flagText, LIFECYCLE_LABEL, longDate, SEVERITY_LABEL } from './wording';
import '../planning.css';
import './recurring.css';

interface StreamDetailProps {
  stream: RecurringStream;
  streams: RecurringStream[];
  onSelect: (id: string) => void;
  reload: () => Promise<unknown>;
}

type History =
  { state: 'loading' } | { state: 'failed' } | { state: 'shown'; charges: StreamCharge[] };

/**
 * The stream's charges, loaded again whenever the list brings a new record of it; the charges
 * shown stay until the next answer arrives.
 */
function useHistory(stream: RecurringStream): History {
  const [loaded, setLoaded] = useState<{ id: string; history: History } | null>(null);
  useEffect(() => {
    let live = true;
    loadStream(stream.id).then(
      (detail) => {
        if (live)
          setLoaded({ id: stream.id, history: { state: 'shown', charges: detail.charges } });
      },
      () => {
        if (live) setLoaded({ id: stream.id, history: { state: 'failed' } });
      },
    );
    return () => {
      live = false;
    };
  }, [stream]);
  return loaded?.id === stream.id ? loaded.history : { state: 'loading' };
}

/** One stream: what it is, its siblings, its timeline, flags and charges, and its lifecycle. */
export function StreamDetail({ stream, streams, onSelect, reload }: StreamDetailProps) {
  const { run } = useAction();
  const [busyFlag, setBusyFlag] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const siblings = siblingsOf(stream, streams);
  const history = useHistory(stream);
  const shownCharges = history.state === 'shown' ? history.charges : [];
  const timeline = timelineOf(stream, shownCharges);
  const charges = [...shownCharges].sort((a, b) => b.date.localeCompare(a.date));
  const flagAction = (key: string, work: () => Promise<void>, success: string) => {
    void run(
      async () => {
        await work();
        await reload();
      },
      success,
      { busy: busyAs(setBusyFlag, key) },
    );
  };
  return (
    <section className="recurring-detail" aria-labelledby="recurring-detail-title">
      <header className="recurring-detail-header">
        <h2 id="recurring-detail-title" className="recurring-detail-title">
          {stream.label}
          {stream.lifecycle !== 'ACTIVE' && (
            <span className={`badge badge-${stream.lifecycle.toLowerCase()}`}>
              {LIFECYCLE_LABEL[stream.lifecycle]}
            </span>
          )}
        </h2>
        <p className="muted">
          {FREQUENCY_LABEL[stream.frequency]} · {formatMoney(stream.averageCents)}
          {stream.predictedNextDate !== null && ` · Next ${longDate(stream.predictedNextDate)}`}
        </p>
        {siblings.length > 0 && (
          <div className="recurring-siblings">
            {siblings.map((sibling) => (
              <TextButton
                key={sibling.id}
                onClick={() => {
                  onSelect(sibling.id);
                }}
              >
                Also {FREQUENCY_LABEL[sibling.frequency]} · {formatMoney(sibling.averageCents)}
              </TextButton>
            ))}
          </div>
        )}
        {stream.cancelNote && <p className="recurring-note">{stream.cancelNote}</p>}
        <div data-writes="">
          <Button
            kind="secondary"
            onClick={() => {
              setEditing(true);
            }}
          >
            Cancellation
          </Button>
        </div>
      </header>

      {shownCharges.length > 0 && (
        <div className="recurring-block">
          <h3 className="recurring-block-title">Timeline</h3>
          <div className="recurring-timeline">
            <div className="recurring-timeline-line" />
            {timeline.marks.map((mark) => (
              <span
                key={mark.charge.id}
                className={mark.changed ? 'timeline-mark timeline-mark-changed' : 'timeline-mark'}
                style={{ left: `${String(mark.at * 100)}%` }}
                title={`${longDate(mark.charge.date)} · ${formatMoney(Math.abs(mark.charge.amountCents))}`}
              >
                {mark.changed && (
                  <span className="timeline-mark-label">
                    {formatMoney(Math.abs(mark.charge.amountCents))}
                  </span>
                )}
              </span>
            ))}
            {stream.predictedNextDate !== null && (
              <span
                className="timeline-mark timeline-next"
                style={{ left: '100%' }}
                aria-hidden="true"
              />
            )}
          </div>
          <div className="recurring-timeline-labels muted">
            <span>{longDate(timeline.start)}</span>
            <span>
              {stream.predictedNextDate !== null
                ? `Next ${longDate(stream.predictedNextDate)}`
                : `Last ${longDate(timeline.end)}`}
            </span>
          </div>
        </div>
      )}

      {stream.flags.length > 0 && (
        <div className="recurring-block">
          <h3 className="recurring-block-title">Flags</h3>
          <ul className="recurring-flags">
            {stream.flags.map((flag) => (
              <li
                key={flag.key}
                className={flag.dismissed ? 'recurring-flag dismissed' : 'recurring-flag'}
              >
                {!flag.dismissed && (
                  <span
                    className={`severity-dot severity-${flag.severity}`}
                    role="img"
                    aria-label={SEVERITY_LABEL[flag.severity]}
                    title={SEVERITY_LABEL[flag.severity]}
                  />
                )}
                <span className="recurring-flag-text">{flagText(flag.key)}</span>
                <span data-writes="">
                  {flag.dismissed ? (
                    <TextButton
                      disabled={busyFlag === flag.key}
                      onClick={() => {
                        flagAction(flag.key, () => restoreFlag(stream.id, flag.key), 'Restored');
                      }}
                    >
                      Undo
                    </TextButton>
                  ) : (
                    <TextButton
                      disabled={busyFlag === flag.key}
                      onClick={() => {
                        flagAction(flag.key, () => dismissFlag(stream.id, flag.key), 'Dismissed');
                      }}
                    >
                      Dismiss
                    </TextButton>
                  )}
                </span>
              </li>
            ))}
          </ul>
        </div>
      )}

      <div className="recurring-block">
        <h3 className="recurring-block-title">Charges</h3>
        {history.state === 'loading' && <p className="muted">Loading…</p>}
        {history.state === 'failed' && <p className="negative">The charges could not be loaded.</p>}
        <ul className="recurring-charges">
          {charges.map((charge) => (
            <li key={charge.id} className="recurring-charge">
              <span className="recurring-charge-date">{longDate(charge.date)}</span>
              <span className="recurring-charge-name">
                {charge.name}
                <span className="muted">
                  {' '}
                  {charge.institutionName} ·{' '}
                  {charge.accountMask
                    ? `${charge.accountName} ···${charge.accountMask}`
                    : charge.accountName}
                </span>
                {charge.pending && <span className="badge">Pending</span>}
              </span>
              <span
                className={
                  charge.amountCents < 0
                    ? 'recurring-charge-amount'
                    : 'recurring-charge-amount positive'
                }
              >
                {formatMoney(charge.amountCents)}
              </span>
            </li>
          ))}
        </ul>
      </div>

      {editing && (
        <LifecycleDialog
          stream={stream}
          onClose={() => {
            setEditing(false);
          }}
          onSaved={() => {
            setEditing(false);
            void reload();
          }}
        />
      )}
    </section>
  );
}
