import { useRef, useState } from 'react';
import { formatMoney } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { Modal } from '../../app/ui/Modal';
import { poolIds, toggleTick } from './rules';
import type { PoolAccount } from './types';
import { accountDetail } from './wording';
import './savings.css';

interface PoolDialogProps {
  accounts: readonly PoolAccount[];
  busy: boolean;
  /** Sends the chosen ids; true when they were saved. */
  onSubmit: (accountIds: string[]) => Promise<boolean>;
  onClose: () => void;
}

/** Picks the accounts that form the savings pool, showing the total as boxes change. */
export function PoolDialog({ accounts, busy, onSubmit, onClose }: PoolDialogProps) {
  const firstRef = useRef<HTMLInputElement>(null);
  const [chosen, setChosen] = useState<string[]>(() =>
    accounts.filter((account) => account.inPool).map((account) => account.id),
  );
  const total = accounts
    .filter((account) => chosen.includes(account.id))
    .reduce((sum, account) => sum + account.currentCents, 0);

  return (
    <Modal
      title="Savings accounts"
      onClose={onClose}
      initialFocus={firstRef}
      className="savings-dialog"
    >
      <div className="dialog-body">
        <p className="muted">Pick the accounts your goals draw from.</p>
        {accounts.length === 0 ? (
          <p className="savings-pool-empty">No checking, savings or cash accounts yet.</p>
        ) : (
          <ul className="savings-pool-list">
            {accounts.map((account, index) => {
              const detail = accountDetail(account);
              return (
                <li key={account.id}>
                  <label className="savings-pool-account">
                    <input
                      ref={index === 0 ? firstRef : undefined}
                      type="checkbox"
                      checked={chosen.includes(account.id)}
                      onChange={() => {
                        setChosen((current) => toggleTick(current, account.id));
                      }}
                    />
                    <span className="savings-pool-name">
                      <span>{account.name}</span>
                      {detail && <span className="savings-pool-detail">{detail}</span>}
                    </span>
                    <span className="num">{formatMoney(account.currentCents)}</span>
                  </label>
                </li>
              );
            })}
          </ul>
        )}
        <p className="savings-pool-total">
          <span>Pool total</span>
          <span className="num" aria-live="polite">
            {formatMoney(total)}
          </span>
        </p>
      </div>
      <div className="dialog-actions">
        <Button kind="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button
          kind="primary"
          disabled={busy}
          onClick={() => {
            void onSubmit(poolIds(accounts, chosen)).then((saved) => {
              if (saved) onClose();
            });
          }}
        >
          {busy ? 'Saving…' : 'Save'}
        </Button>
      </div>
    </Modal>
  );
}
