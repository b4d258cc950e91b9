import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { formatMoney, formatRate } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { Modal } from '../../app/ui/Modal';
import { useAction } from '../../app/ui/useAction';
import type { ManualAccount, ManualAccountGroup, PlaidItem } from '../accounts/types';
import { linkDebt, loadInstitutions, unlinkDebt } from './api';
import { candidateLine, debtCandidates } from './candidates';
import './manual.css';

const owed = (cents: number | null) =>
  cents === null ? 'No value recorded' : formatMoney(-cents + 0);

/** "Link a debt": the debts that do not secure this asset yet, one button each. */
function DebtPicker({
  asset,
  groups,
  onClose,
  onLinked,
}: {
  asset: ManualAccount;
  groups: readonly ManualAccountGroup[];
  onClose: () => void;
  onLinked: () => Promise<unknown>;
}) {
  const { run } = useAction();
  const cancelRef = useRef<HTMLButtonElement>(null);
  const [items, setItems] = useState<PlaidItem[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    loadInstitutions().then(setItems, (failure: unknown) => {
      setLoadError(errorMessage(failure));
    });
  }, []);
  const candidates = items
    ? debtCandidates(items, groups).filter(
        (candidate) => !asset.securedDebts.some((debt) => debt.id === candidate.id),
      )
    : [];
  return (
    <Modal title="Link a debt" onClose={onClose} initialFocus={cancelRef} className="manual-picker">
      {loadError !== null && <p className="negative">{loadError}</p>}
      {items !== null && candidates.length === 0 && <p className="muted">No debts to link.</p>}
      <ul className="manual-candidates">
        {candidates.map((candidate) => (
          <li key={candidate.id}>
            <button
              type="button"
              className="manual-candidate manual-candidate-button"
              disabled={busy}
              onClick={() => {
                void run(() => linkDebt(asset.id, candidate.id), 'Debt tracked', {
                  busy: setBusy,
                }).then(async (result) => {
                  if (!result.ok) return;
                  onClose();
                  await onLinked();
                });
              }}
            >
              <span className="manual-candidate-text">
                <span>{candidate.name}</span>
                <span className="muted">{candidateLine(candidate, asset.id)}</span>
              </span>
              {candidate.interestRateBps !== null && (
                <span className="muted num">{formatRate(candidate.interestRateBps)}</span>
              )}
              <span className="num">{owed(candidate.currentCents)}</span>
            </button>
          </li>
        ))}
      </ul>
      <div className="dialog-actions">
        <Button ref={cancelRef} kind="secondary" onClick={onClose}>
          Cancel
        </Button>
      </div>
    </Modal>
  );
}

/** The debts that secure a property or vehicle, with "Unlink" and "Link a debt". */
export function SecuredBy({
  asset,
  groups,
  onChanged,
}: {
  asset: ManualAccount;
  groups: readonly ManualAccountGroup[];
  onChanged: () => Promise<unknown>;
}) {
  const { run } = useAction();
  const [unlinking, setUnlinking] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  return (
    <section className="manual-section" aria-labelledby={`secured-${asset.id}`}>
      <h3 id={`secured-${asset.id}`}>Secured by</h3>
      {asset.securedDebts.length === 0 ? (
        <p className="muted">No debts linked.</p>
      ) : (
        <ul className="manual-list">
          {asset.securedDebts.map((debt) => (
            <li key={debt.id}>
              <span className="manual-candidate-text">
                <span className="manual-list-name">{debt.name}</span>
                <span className="muted">{debt.institutionName}</span>
              </span>
              <span className="num">{owed(debt.currentCents)}</span>
              <span className="manual-list-actions">
                <Button
                  kind="secondary"
                  data-writes=""
                  disabled={unlinking === debt.id}
                  aria-label={`Unlink ${debt.name}`}
                  onClick={() => {
                    void run(() => unlinkDebt(asset.id, debt.id), 'Debt unlinked', {
                      busy: (on) => {
                        setUnlinking(on ? debt.id : null);
                      },
                    }).then((result) => (result.ok ? onChanged() : undefined));
                  }}
                >
                  Unlink
                </Button>
              </span>
            </li>
          ))}
        </ul>
      )}
      <Button
        kind="secondary"
        data-writes=""
        onClick={() => {
          setPicking(true);
        }}
      >
        Link a debt
      </Button>
      {picking && (
        <DebtPicker
          asset={asset}
          groups={groups}
          onClose={() => {
            setPicking(false);
          }}
          onLinked={onChanged}
        />
      )}
    </section>
  );
}
