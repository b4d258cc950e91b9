import { Pencil, Trash2, X } from 'lucide-react';
import { useRef, useState } from 'react';
import { Button } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { Field } from '../../app/ui/Field';
import { Modal } from '../../app/ui/Modal';
import { useAction } from '../../app/ui/useAction';
import { deleteManualAccount } from '../accounts/api';
import type { ManualAccount, ManualAccountGroup } from '../accounts/types';
import { detailsSummary } from '../accounts/wording';
import { updateManualAccount } from './api';
import {
  detailTexts,
  INVALID_YEAR,
  parseDetails,
  SECURABLE,
  sameDetails,
  type DetailTexts,
} from './details';
import { DetailFields } from './DetailFields';
import { Register } from './Register';
import { ImportDialog } from './import/ImportDialog';
import { SecuredBy } from './SecuredBy';
import { ValueHistory } from './ValueHistory';
import './manual.css';

export interface ManualAccountPanelProps {
  /** The latest copy of the account from the page's lists. */
  account: ManualAccount;
  groups: readonly ManualAccountGroup[];
  onClose: () => void;
  /** A write succeeded: the page reloads both lists. */
  onChanged: () => Promise<unknown>;
}

/** One manual account: rename and details, its values or register, the debts that secure it, deletion. */
export function ManualAccountPanel({
  account,
  groups,
  onClose,
  onChanged,
}: ManualAccountPanelProps) {
  const { run } = useAction();
  const closeRef = useRef<HTMLButtonElement>(null);
  const [editing, setEditing] = useState(false);
  const [importing, setImporting] = useState(false);
  /** Bumped after an import, so the register reads its first page again. */
  const [registerVersion, setRegisterVersion] = useState(0);
  const [name, setName] = useState(account.name);
  const [details, setDetails] = useState<DetailTexts>(() => detailTexts(account.details));
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const summary = detailsSummary(account);

  const startEditing = () => {
    setName(account.name);
    setDetails(detailTexts(account.details));
    setMessage(null);
    setEditing(true);
  };

  const save = async () => {
    const trimmed = name.trim();
    if (trimmed === '') {
      setMessage('Give the account a name.');
      return;
    }
    const parsed = parseDetails(account.kind, details);
    if (!parsed.ok) {
      setMessage(INVALID_YEAR);
      return;
    }
    setMessage(null);
    const body: Parameters<typeof updateManualAccount>[1] = { name: trimmed };
    if (SECURABLE.includes(account.kind) && !sameDetails(parsed.details, account.details))
      body.details = parsed.details;
    const result = await run(
      async () => {
        await updateManualAccount(account.id, body);
        await onChanged();
      },
      'Account updated',
      { busy: setBusy },
    );
    if (result.ok) setEditing(false);
  };

  return (
    <Modal
      title={account.name}
      subtitle={summary ?? undefined}
      onClose={onClose}
      initialFocus={closeRef}
      className="manual-panel"
      actions={
        <>
          <button
            type="button"
            className="icon-button"
            aria-label={`Edit ${account.name}`}
            data-writes=""
            onClick={startEditing}
          >
            <Pencil aria-hidden="true" />
          </button>
          <button
            type="button"
            className="icon-button"
            aria-label={`Delete ${account.name}`}
            data-writes=""
            onClick={() => {
              setConfirming(true);
            }}
          >
            <Trash2 aria-hidden="true" />
          </button>
          <button
            ref={closeRef}
            type="button"
            className="icon-button"
            aria-label="Close"
            onClick={onClose}
          >
            <X aria-hidden="true" />
          </button>
        </>
      }
    >
      {editing && (
        <form
          className="manual-form manual-edit"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <Field label="Name">
            <input
              className="input"
              maxLength={60}
              autoComplete="off"
              value={name}
              onChange={(event) => {
                setName(event.target.value);
              }}
            />
          </Field>
          <DetailFields kind={account.kind} value={details} onChange={setDetails} />
          {message !== null && (
            <p className="manual-message negative" role="alert">
              {message}
            </p>
          )}
          <div className="manual-form-actions">
            <Button
              kind="secondary"
              onClick={() => {
                setEditing(false);
                setName(account.name);
                setDetails(detailTexts(account.details));
                setMessage(null);
              }}
            >
              Cancel
            </Button>
            <Button kind="primary" type="submit" disabled={busy}>
              {busy ? 'Saving…' : 'Save'}
            </Button>
          </div>
        </form>
      )}
      <div className="manual-panel-body">
        {account.balanceMode === 'VALUATION' ? (
          <ValueHistory accountId={account.id} onChanged={onChanged} />
        ) : (
          <>
            <div className="manual-import">
              <Button
                kind="secondary"
                data-writes=""
                onClick={() => {
                  setImporting(true);
                }}
              >
                Import transactions…
              </Button>
            </div>
            <Register
              key={registerVersion}
              accountId={account.id}
              accountType={account.type}
              onChanged={onChanged}
            />
          </>
        )}
        {SECURABLE.includes(account.kind) && (
          <SecuredBy asset={account} groups={groups} onChanged={onChanged} />
        )}
      </div>
      {importing && (
        <ImportDialog
          account={account}
          onClose={() => {
            setImporting(false);
          }}
          onChanged={async () => {
            setRegisterVersion((version) => version + 1);
            await onChanged();
          }}
        />
      )}
      {confirming && (
        <ConfirmDialog
          title={`Delete ${account.name}?`}
          body={`This also deletes every transaction and value entry recorded for ${account.name}. This can't be undone.`}
          confirmLabel="Delete"
          busy={busy}
          onCancel={() => {
            setConfirming(false);
          }}
          onConfirm={() => {
            void run(
              async () => {
                await deleteManualAccount(account.id);
              },
              'Account removed',
              { busy: setBusy },
            ).then(async (result) => {
              setConfirming(false);
              if (!result.ok) return;
              onClose();
              await onChanged();
            });
          }}
        />
      )}
    </Modal>
  );
}
