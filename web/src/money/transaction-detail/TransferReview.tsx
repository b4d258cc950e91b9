import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { formatMoney, shortDate } from '../../app/format';
import { useHousehold } from '../../app/household';
import { Button } from '../../app/ui/Button';
import { useAction } from '../../app/ui/useAction';
import type { TransferReviewSlotProps } from '../transactions';
import { leaveUnpaired, loadReview, pair, type ReviewGroup, type ReviewTransaction } from './api';
import { SidePanel, type SidePanelHandle } from './SidePanel';
import './detail.css';

function ReviewLine({ t, inflow }: { t: ReviewTransaction; inflow: boolean }) {
  return (
    <div className="review-line">
      <div className="review-line-text">
        <p className="review-name">{t.name}</p>
        <p className="muted review-meta">{`${t.accountName} · ${shortDate(t.date)}`}</p>
      </div>
      <span className={inflow ? 'num positive review-amount' : 'num review-amount'}>
        {formatMoney(t.amountCents)}
      </span>
    </div>
  );
}

/** Transfers the service could not pair on its own: each outflow with the inflows that could be its other half. */
export function TransferReview({ onReport, onClose }: TransferReviewSlotProps) {
  const editor = !useHousehold().readOnly;
  const { run } = useAction();
  const panel = useRef<SidePanelHandle>(null);
  const [groups, setGroups] = useState<ReviewGroup[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);
  const [busy, setBusy] = useState<string | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    loadReview(controller.signal).then(
      (loaded) => {
        setGroups(loaded);
        setError(null);
      },
      (failure: unknown) => {
        if (!controller.signal.aborted) setError(errorMessage(failure));
      },
    );
    return () => {
      controller.abort();
    };
  }, [reloads]);

  const choose = async (outflow: ReviewTransaction, inflow: ReviewTransaction) => {
    const result = await run(() => pair(outflow.id, inflow.id), 'Marked as transfer', {
      busy: (on) => {
        setBusy(on ? inflow.id : null);
      },
    });
    if (!result.ok) return;
    onReport({ kind: 'paired' });
    setReloads((n) => n + 1);
    panel.current?.focus();
  };

  const leave = async (outflow: ReviewTransaction) => {
    const result = await run(() => leaveUnpaired(outflow.id), 'Left unpaired', {
      busy: (on) => {
        setBusy(on ? outflow.id : null);
      },
    });
    if (!result.ok) return;
    onReport({ kind: 'paired' });
    setReloads((n) => n + 1);
    panel.current?.focus();
  };

  return (
    <SidePanel
      ref={panel}
      label="Review transfers"
      backdropLabel="Close transfer review"
      className="review-panel"
      onClose={onClose}
    >
      <h2 className="detail-title">Review transfers</h2>
      <p className="muted review-intro">
        Each outflow has more than one matching inflow. Pick the correct pair, or leave them
        unpaired.
      </p>
      {error !== null && (
        <p className="negative" role="alert">
          {error}
        </p>
      )}
      {groups === null && error === null && <p className="muted">Loading…</p>}
      {groups !== null && groups.length === 0 && (
        <p className="muted review-empty">
          Nothing left to review. Ambiguous transfers appear here when they need a decision.
        </p>
      )}
      {groups !== null && groups.length > 0 && (
        <ul className="review-groups">
          {groups.map((group) => (
            <li key={group.outflow.id} className="review-group">
              <ReviewLine t={group.outflow} inflow={false} />
              <ul
                className="review-inflows"
                aria-label={`Possible matches for ${group.outflow.name}`}
              >
                {group.inflows.map((inflow) => (
                  <li key={inflow.id} className="review-inflow">
                    <ReviewLine t={inflow} inflow />
                    {editor && (
                      <Button
                        kind="primary"
                        disabled={busy === inflow.id}
                        onClick={() => {
                          void choose(group.outflow, inflow);
                        }}
                      >
                        {busy === inflow.id ? 'Pairing…' : 'Pair'}
                      </Button>
                    )}
                  </li>
                ))}
              </ul>
              {editor && (
                <Button
                  kind="quiet"
                  className="review-leave"
                  disabled={busy === group.outflow.id}
                  onClick={() => {
                    void leave(group.outflow);
                  }}
                >
                  Leave unpaired
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
    </SidePanel>
  );
}
