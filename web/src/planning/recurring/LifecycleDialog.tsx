import { useState } from 'react';
import { Button } from '../../app/ui/Button';
import { Field } from '../../app/ui/Field';
import { Select } from '../../app/ui/Select';
import { useAction } from '../../app/ui/useAction';
import { Modal } from '../../app/ui/Modal';
import { setLifecycle } from './api';
import type { Lifecycle, RecurringStream } from './types';
import { LIFECYCLE_LABEL } from './wording';
import './recurring.css';

const OPTIONS = (['ACTIVE', 'CANCELLING', 'CANCELLED'] as const).map((value) => ({
  value,
  label: LIFECYCLE_LABEL[value],
}));

/** Marks a stream active, being cancelled or cancelled, with the last charge expected and a note. */
export function LifecycleDialog({
  stream,
  onClose,
  onSaved,
}: {
  stream: RecurringStream;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { run } = useAction();
  const [lifecycle, setStatus] = useState<Lifecycle>(stream.lifecycle);
  const [date, setDate] = useState(stream.cancelEffective ?? '');
  const [note, setNote] = useState(stream.cancelNote ?? '');
  const [saving, setSaving] = useState(false);
  return (
    <Modal title={stream.label} onClose={onClose} className="recurring-dialog">
      <div className="dialog-body recurring-dialog-fields">
        <Field label="Status">
          {(id) => (
            <Select
              id={id}
              label="Status"
              value={lifecycle}
              options={OPTIONS}
              onChange={setStatus}
            />
          )}
        </Field>
        {lifecycle !== 'ACTIVE' && (
          <Field label="Last charge expected">
            <input
              className="input"
              type="date"
              value={date}
              onChange={(event) => {
                setDate(event.target.value);
              }}
            />
          </Field>
        )}
        <Field label="Note">
          <textarea
            className="input"
            rows={3}
            placeholder="Cancelled on the site, confirmation #…"
            value={note}
            onChange={(event) => {
              setNote(event.target.value);
            }}
          />
        </Field>
      </div>
      <div className="dialog-actions">
        <Button kind="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button
          kind="primary"
          disabled={saving}
          onClick={() => {
            void run(
              () =>
                setLifecycle(stream.id, {
                  lifecycle,
                  cancelEffective: date === '' ? null : date,
                  cancelNote: note === '' ? null : note,
                }),
              `Marked as ${LIFECYCLE_LABEL[lifecycle].toLowerCase()}`,
              { busy: setSaving },
            ).then((result) => {
              if (result.ok) onSaved();
            });
          }}
        >
          {saving ? 'Saving…' : 'Save'}
        </Button>
      </div>
    </Modal>
  );
}
