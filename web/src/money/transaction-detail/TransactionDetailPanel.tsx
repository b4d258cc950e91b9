import { ExternalLink } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { categoryLabel, formatMoney } from '../../app/format';
import { useHousehold } from '../../app/household';
import { Button } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { useAction } from '../../app/ui/useAction';
import { CategoryPicker } from '../categories';
import { ManualTransactionForm } from '../manual';
import { deleteManualTransaction, editManualTransaction } from '../manual/api';
import {
  accountLabel,
  CategoryChip,
  TransactionLogo,
  titleOf,
  type DetailSlotProps,
  type TransactionDetail,
  type TransactionSplit,
} from '../transactions';
import { setUserCategory } from '../transactions/api';
import { loadDetail, removeSplit, saveNote, saveSplit, setHidden, unpair } from './api';
import {
  clockTime,
  hasPlace,
  humanize,
  longDate,
  placeLines,
  websiteText,
  websiteUrl,
} from './facts';
import { SidePanel, type SidePanelHandle } from './SidePanel';
import { SplitEditor } from './SplitEditor';
import '../transactions/transactions.css';
import './detail.css';

/** Account types whose register uses "Charge" and "Payment". */
const DEBT_TYPES = new Set(['credit', 'loan']);

type Confirming = 'delete' | 'remove-split' | null;

/**
 * The detail of one transaction: everything the bank sent, the note, the paired transfer, the
 * split, and (for editors) hiding, splitting, and editing or deleting a hand-recorded one.
 */
export function TransactionDetailPanel({
  transactionId,
  categories,
  onReport,
  onClose,
}: DetailSlotProps) {
  const editor = !useHousehold().readOnly;
  const { run } = useAction();
  const panel = useRef<SidePanelHandle>(null);

  const [record, setRecord] = useState<TransactionDetail | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);
  const [splitting, setSplitting] = useState(false);
  const [editing, setEditing] = useState(false);
  const [confirming, setConfirming] = useState<Confirming>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [note, setNote] = useState('');
  // The note as the service last had it or was last sent it, so leaving the note and closing
  // the panel together save it once.
  const sentNote = useRef('');

  // Another transaction starts afresh: nothing of the last one stays open.
  const [shownId, setShownId] = useState(transactionId);
  if (shownId !== transactionId) {
    setShownId(transactionId);
    setRecord(null);
    setError(null);
    setSplitting(false);
    setEditing(false);
    setConfirming(null);
  }

  useEffect(() => {
    const controller = new AbortController();
    loadDetail(transactionId, controller.signal).then(
      (loaded) => {
        setRecord(loaded);
        setNote(loaded.note ?? '');
        sentNote.current = loaded.note ?? '';
        setError(null);
      },
      (failure: unknown) => {
        if (!controller.signal.aborted) setError(errorMessage(failure));
      },
    );
    return () => {
      controller.abort();
    };
  }, [transactionId, reloads]);

  const reloadDetail = () => {
    setReloads((n) => n + 1);
  };
  const replace = (next: TransactionDetail) => {
    setRecord(next);
    setNote(next.note ?? '');
    sentNote.current = next.note ?? '';
  };
  const busyFor = (key: string) => (on: boolean) => {
    setBusy(on ? key : null);
  };

  const close = () => {
    panel.current?.close();
  };

  const saveNoteOnLeave = async () => {
    if (!record || !editor) return;
    if (note === sentNote.current) return;
    const previous = sentNote.current;
    sentNote.current = note;
    const result = await run(() => saveNote(record.id, note), 'Note saved', {
      busy: busyFor('note'),
    });
    if (!result.ok) {
      sentNote.current = previous;
      return;
    }
    replace(result.value);
    onReport({ kind: 'changed', transaction: result.value });
  };

  const flipHidden = async () => {
    if (!record) return;
    const hidden = !record.hidden;
    const result = await run(() => setHidden(record.id, hidden), hidden ? 'Hidden' : 'Unhidden', {
      busy: busyFor('hide'),
    });
    if (!result.ok) return;
    replace(result.value);
    onReport({ kind: 'changed', transaction: result.value });
  };

  const doUnpair = async () => {
    if (!record?.pairId) return;
    const pairId = record.pairId;
    const result = await run(() => unpair(pairId), 'Transaction unpaired', {
      busy: busyFor('unpair'),
    });
    if (!result.ok) return;
    onReport({ kind: 'unpaired' });
    reloadDetail();
  };

  // The category, changed from the picker beside it.
  const [picking, setPicking] = useState<HTMLElement | null>(null);
  const doSetCategory = async (name: string) => {
    if (!record) return;
    const result = await run(() => setUserCategory(record.id, name), 'Category updated', {
      busy: busyFor('category'),
    });
    if (!result.ok) return;
    setPicking(null);
    const { category, userCategory } = result.value;
    onReport({ kind: 'changed', transaction: { ...record, category, userCategory } });
    reloadDetail();
  };

  const doSaveSplit = async (parts: TransactionSplit[]) => {
    if (!record) return;
    const result = await run(() => saveSplit(record.id, parts), 'Split saved', {
      busy: busyFor('split'),
    });
    if (!result.ok) return;
    replace(result.value);
    setSplitting(false);
    onReport({ kind: 'split' });
  };

  const doRemoveSplit = async () => {
    if (!record) return;
    const result = await run(() => removeSplit(record.id), 'Split removed', {
      busy: busyFor('remove-split'),
    });
    if (!result.ok) return;
    setConfirming(null);
    onReport({ kind: 'split' });
    reloadDetail();
  };

  const doDelete = async () => {
    if (!record) return;
    const result = await run(() => deleteManualTransaction(record.id), 'Transaction deleted', {
      busy: busyFor('delete'),
    });
    if (!result.ok) return;
    setConfirming(null);
    onReport({ kind: 'manual-delete' });
    close();
  };

  return (
    <SidePanel
      ref={panel}
      label="Transaction details"
      backdropLabel="Close details"
      className="detail-panel"
      onClose={() => {
        // Escape and the backdrop close the panel without the note losing the focus first.
        void saveNoteOnLeave();
        onClose();
      }}
    >
      {record === null && error === null && <p className="muted detail-state">Loading…</p>}
      {record === null && error !== null && (
        <p className="negative detail-state" role="alert">
          {error}
        </p>
      )}
      {record !== null && (
        <div className="detail-body">
          <header className="detail-head">
            <TransactionLogo transaction={record} />
            <div className="detail-head-text">
              <h2 className="detail-title">{titleOf(record)}</h2>
              {record.website && (
                <a
                  className="detail-website"
                  href={websiteUrl(record.website)}
                  target="_blank"
                  rel="noopener noreferrer"
                >
                  {websiteText(record.website)}
                  <ExternalLink aria-hidden="true" />
                </a>
              )}
            </div>
          </header>
          <p className="detail-amount">
            <span className={record.amountCents > 0 ? 'num positive' : 'num'}>
              {formatMoney(record.amountCents)}
            </span>
            {record.pending && <span className="detail-pending">Pending</span>}
          </p>

          {editing ? (
            <section className="detail-section" aria-label="Edit transaction">
              <ManualTransactionForm
                initial={{ date: record.date, name: record.name, amountCents: record.amountCents }}
                debt={DEBT_TYPES.has(record.accountType)}
                busy={busy === 'edit'}
                submitLabel={busy === 'edit' ? 'Saving…' : 'Save'}
                onSubmit={async (fields) => {
                  const result = await run(
                    () => editManualTransaction(record.id, fields),
                    'Transaction updated',
                    { busy: busyFor('edit') },
                  );
                  if (!result.ok) return false;
                  setEditing(false);
                  onReport({ kind: 'manual-edit' });
                  reloadDetail();
                  return true;
                }}
                onCancel={() => {
                  setEditing(false);
                }}
              />
            </section>
          ) : (
            <DetailSections
              record={record}
              editor={editor}
              categories={categories}
              splitting={splitting}
              busy={busy}
              note={note}
              onNote={setNote}
              onLeaveNote={() => {
                void saveNoteOnLeave();
              }}
              onUnpair={() => {
                void doUnpair();
              }}
              onStartSplit={() => {
                setSplitting(true);
              }}
              onSaveSplit={(parts) => {
                void doSaveSplit(parts);
              }}
              onCancelSplit={() => {
                setSplitting(false);
              }}
              onRemoveSplit={() => {
                setConfirming('remove-split');
              }}
              onPickCategory={setPicking}
            />
          )}
          {picking && (
            <CategoryPicker
              anchor={picking}
              current={record.userCategory}
              categories={[...categories]}
              confirmLabel="Set"
              saving={busy === 'category'}
              onChoose={(name) => {
                void doSetCategory(name);
              }}
              onCancel={() => {
                setPicking(null);
              }}
            />
          )}

          {editor && !editing && (
            <footer className="detail-footer">
              {record.origin === 'MANUAL' ? (
                !splitting && (
                  <>
                    <Button
                      kind="secondary"
                      onClick={() => {
                        setEditing(true);
                      }}
                    >
                      Edit transaction
                    </Button>
                    <Button
                      kind="danger"
                      onClick={() => {
                        setConfirming('delete');
                      }}
                    >
                      Delete transaction
                    </Button>
                  </>
                )
              ) : (
                <Button
                  kind="secondary"
                  disabled={busy === 'hide'}
                  onClick={() => {
                    void flipHidden();
                  }}
                >
                  {record.hidden ? 'Unhide from ledger' : 'Hide from ledger'}
                </Button>
              )}
            </footer>
          )}
        </div>
      )}

      {confirming === 'delete' && (
        <ConfirmDialog
          title="Delete this transaction?"
          body="This removes it from the register and recalculates the account balance."
          confirmLabel="Delete"
          busy={busy === 'delete'}
          onConfirm={() => {
            void doDelete();
          }}
          onCancel={() => {
            setConfirming(null);
          }}
        />
      )}
      {confirming === 'remove-split' && (
        <ConfirmDialog
          title="Remove this split?"
          body="The transaction goes back to a single category."
          confirmLabel="Remove split"
          busy={busy === 'remove-split'}
          onConfirm={() => {
            void doRemoveSplit();
          }}
          onCancel={() => {
            setConfirming(null);
          }}
        />
      )}
    </SidePanel>
  );
}

interface DetailSectionsProps {
  record: TransactionDetail;
  editor: boolean;
  categories: readonly string[];
  splitting: boolean;
  busy: string | null;
  note: string;
  onNote: (note: string) => void;
  onLeaveNote: () => void;
  onUnpair: () => void;
  onStartSplit: () => void;
  onSaveSplit: (parts: TransactionSplit[]) => void;
  onCancelSplit: () => void;
  onRemoveSplit: () => void;
  /** Opens the category picker beside `anchor`. */
  onPickCategory: (anchor: HTMLElement) => void;
}

/** The facts and the sections under the head. */
function DetailSections({
  record,
  editor,
  categories,
  splitting,
  busy,
  note,
  onNote,
  onLeaveNote,
  onUnpair,
  onStartSplit,
  onSaveSplit,
  onCancelSplit,
  onRemoveSplit,
  onPickCategory,
}: DetailSectionsProps) {
  const split = record.splits.length > 0;
  const shownCategory = record.categoryDetailed ?? record.category;
  const authorizedTime = record.authorizedDatetime ? clockTime(record.authorizedDatetime) : '';
  const showSplit = !record.paired && !record.pending && (editor || split);

  return (
    <>
      <dl className="detail-facts">
        <div>
          <dt>Posted</dt>
          <dd>{longDate(record.date)}</dd>
        </div>
        {record.authorizedDate && (
          <div>
            <dt>Authorized</dt>
            <dd>
              {longDate(record.authorizedDate)}
              {authorizedTime && <span className="detail-sub">{authorizedTime}</span>}
            </dd>
          </div>
        )}
        <div>
          <dt>Account</dt>
          <dd>
            {accountLabel(record.accountName, record.accountMask)}
            <span className="detail-sub">{record.institutionName}</span>
          </dd>
        </div>
        {record.paymentChannel && (
          <div>
            <dt>Channel</dt>
            <dd>{humanize(record.paymentChannel)}</dd>
          </div>
        )}
        <div>
          <dt>Category</dt>
          <dd>
            {split ? (
              `Split · ${String(record.splits.length)}`
            ) : editor ? (
              <button
                type="button"
                className="txn-chip txn-chip-button detail-category"
                aria-label={`Category: ${categoryLabel(shownCategory)}. Change`}
                aria-haspopup="dialog"
                disabled={busy === 'category'}
                onClick={(event) => {
                  onPickCategory(event.currentTarget);
                }}
              >
                {categoryLabel(shownCategory)}
              </button>
            ) : (
              categoryLabel(shownCategory)
            )}
            {!split && record.categoryDetailed && (
              <span className="detail-sub">{categoryLabel(record.category)}</span>
            )}
          </dd>
        </div>
      </dl>

      {record.pairedWith && (
        <section className="detail-section" aria-labelledby="detail-paired">
          <h3 className="detail-section-title" id="detail-paired">
            Paired transfer
          </h3>
          <div className="detail-paired">
            <div>
              <p className="detail-paired-account">{record.pairedWith.accountName}</p>
              <p className="muted">
                {longDate(record.pairedWith.date)} · {formatMoney(record.pairedWith.amountCents)}
              </p>
            </div>
            {editor && (
              <Button kind="secondary" disabled={busy === 'unpair'} onClick={onUnpair}>
                {busy === 'unpair' ? 'Unpairing…' : 'Unpair'}
              </Button>
            )}
          </div>
        </section>
      )}

      {showSplit && (
        <section className="detail-section" aria-labelledby="detail-split">
          <h3 className="detail-section-title" id="detail-split">
            Split
          </h3>
          {splitting ? (
            <SplitEditor
              transaction={record}
              categories={categories}
              saving={busy === 'split'}
              onSave={onSaveSplit}
              onCancel={onCancelSplit}
            />
          ) : split ? (
            <>
              <ul className="detail-split-parts">
                {record.splits.map((part, index) => (
                  <li key={index}>
                    <CategoryChip category={part.category} />
                    <span className="num">{formatMoney(part.amountCents)}</span>
                  </li>
                ))}
              </ul>
              {editor && (
                <div className="detail-actions">
                  <Button kind="secondary" onClick={onStartSplit}>
                    Edit
                  </Button>
                  <Button kind="secondary" onClick={onRemoveSplit}>
                    Remove split
                  </Button>
                </div>
              )}
            </>
          ) : (
            <Button kind="secondary" onClick={onStartSplit}>
              Split transaction
            </Button>
          )}
        </section>
      )}

      {hasPlace(record.location) && (
        <section className="detail-section" aria-labelledby="detail-where">
          <h3 className="detail-section-title" id="detail-where">
            Where
          </h3>
          {placeLines(record.location).map((line) => (
            <p key={line} className="detail-line">
              {line}
            </p>
          ))}
        </section>
      )}

      {record.counterparties.length > 0 && (
        <section className="detail-section" aria-labelledby="detail-counterparties">
          <h3 className="detail-section-title" id="detail-counterparties">
            Counterparties
          </h3>
          <ul className="detail-counterparties">
            {record.counterparties.map((party, index) => (
              <li key={`${party.name}-${String(index)}`}>
                <CounterpartyLogo name={party.name} logoUrl={party.logoUrl} />
                <span>{party.name}</span>
                {party.type && <span className="muted">{humanize(party.type)}</span>}
              </li>
            ))}
          </ul>
        </section>
      )}

      {record.originalDescription && (
        <section className="detail-section" aria-labelledby="detail-original">
          <h3 className="detail-section-title" id="detail-original">
            As your bank sent it
          </h3>
          <pre className="detail-original">{record.originalDescription}</pre>
        </section>
      )}

      {(editor || record.note) && (
        <section className="detail-section" aria-labelledby="detail-note">
          <h3 className="detail-section-title" id="detail-note">
            Note
          </h3>
          <textarea
            className="input detail-note"
            aria-labelledby="detail-note"
            placeholder="Add a note…"
            rows={3}
            maxLength={2000}
            readOnly={!editor}
            value={note}
            onChange={(event) => {
              onNote(event.target.value);
            }}
            onBlur={onLeaveNote}
          />
        </section>
      )}
    </>
  );
}

function CounterpartyLogo({ name, logoUrl }: { name: string; logoUrl: string | null }) {
  const [failed, setFailed] = useState(false);
  if (logoUrl && !failed) {
    return (
      <img
        className="txn-logo detail-party-logo"
        src={logoUrl}
        alt=""
        onError={() => {
          setFailed(true);
        }}
      />
    );
  }
  return (
    <span className="txn-logo txn-initials detail-party-logo" aria-hidden="true">
      {name.slice(0, 2).toUpperCase()}
    </span>
  );
}
