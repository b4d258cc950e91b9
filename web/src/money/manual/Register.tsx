import { useCallback, useEffect, useState } from 'react';
import { errorMessage } from '../../api';
import { formatMoney } from '../../app/format';
import { TextButton } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { useAction } from '../../app/ui/useAction';
import { isDebt } from '../accounts';
import {
  addManualTransaction,
  deleteManualTransaction,
  editManualTransaction,
  loadRegister,
} from './api';
import { ManualTransactionForm } from './ManualTransactionForm';
import type { RegisterRow } from './types';
import './manual.css';

/** The transactions recorded on a LEDGER account, newest first, with forms to add and change them. */
export function Register({
  accountId,
  accountType,
  onChanged,
}: {
  accountId: string;
  accountType: string;
  onChanged: () => Promise<unknown>;
}) {
  const { run } = useAction();
  const [rows, setRows] = useState<RegisterRow[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [loaded, setLoaded] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<RegisterRow | null>(null);
  const [busy, setBusy] = useState(false);

  const load = useCallback(
    (which: number) =>
      loadRegister(accountId, which).then(
        (answer) => {
          setRows((current) => (which === 1 ? answer.rows : [...current, ...answer.rows]));
          setTotal(answer.total);
          setPage(which);
          setLoadError(null);
          setLoaded(true);
        },
        (failure: unknown) => {
          setLoadError(errorMessage(failure));
          setLoaded(true);
        },
      ),
    [accountId],
  );
  useEffect(() => {
    void load(1);
  }, [load]);

  const afterWrite = async () => {
    await load(1);
    await onChanged();
  };

  return (
    <section className="manual-section" aria-labelledby={`register-${accountId}`}>
      <h3 id={`register-${accountId}`}>Transactions</h3>
      {loadError !== null && <p className="negative">{loadError}</p>}
      {loaded && rows.length === 0 && loadError === null && (
        <p className="muted">No transactions recorded yet.</p>
      )}
      {rows.length > 0 && (
        <ul className="manual-list manual-register-list">
          {rows.map((row) =>
            editing === row.id ? (
              <li key={row.id} className="manual-list-form">
                <ManualTransactionForm
                  initial={{ date: row.date, name: row.name, amountCents: row.amountCents }}
                  debt={isDebt({ type: row.accountType })}
                  busy={busy}
                  submitLabel="Save"
                  onCancel={() => {
                    setEditing(null);
                  }}
                  onSubmit={async (fields) => {
                    const result = await run(
                      () => editManualTransaction(row.id, fields),
                      'Transaction updated',
                      {
                        busy: setBusy,
                      },
                    );
                    if (result.ok) {
                      setEditing(null);
                      await afterWrite();
                    }
                    return result.ok;
                  }}
                />
              </li>
            ) : (
              <li key={row.id}>
                <span className="num">{row.date}</span>
                <span className="manual-list-name">{row.name}</span>
                <span className={row.amountCents < 0 ? 'num negative' : 'num'}>
                  {formatMoney(row.amountCents)}
                </span>
                <span className="manual-list-actions">
                  <TextButton
                    aria-label={`Edit ${row.name}`}
                    data-writes=""
                    onClick={() => {
                      setEditing(row.id);
                    }}
                  >
                    Edit
                  </TextButton>
                  <TextButton
                    aria-label={`Delete ${row.name}`}
                    data-writes=""
                    onClick={() => {
                      setDeleting(row);
                    }}
                  >
                    Delete
                  </TextButton>
                </span>
              </li>
            ),
          )}
        </ul>
      )}
      {rows.length < total && (
        <TextButton
          onClick={() => {
            void load(page + 1);
          }}
        >
          Load more
        </TextButton>
      )}
      <ManualTransactionForm
        debt={isDebt({ type: accountType })}
        busy={busy}
        submitLabel="Add transaction"
        onSubmit={async (fields) => {
          const result = await run(
            () => addManualTransaction(accountId, fields),
            'Transaction added',
            { busy: setBusy },
          );
          if (result.ok) await afterWrite();
          return result.ok;
        }}
      />
      {deleting && (
        <ConfirmDialog
          title="Delete this transaction?"
          body="This removes it from the register and recalculates the account balance."
          confirmLabel="Delete"
          busy={busy}
          onCancel={() => {
            setDeleting(null);
          }}
          onConfirm={() => {
            void run(() => deleteManualTransaction(deleting.id), 'Transaction removed', {
              busy: setBusy,
            }).then(async (result) => {
              setDeleting(null);
              if (result.ok) await afterWrite();
            });
          }}
        />
      )}
    </section>
  );
}
