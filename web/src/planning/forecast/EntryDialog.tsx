import { useState } from 'react';
import { Button } from '../../app/ui/Button';
import { Field } from '../../app/ui/Field';
import { Select } from '../../app/ui/Select';
import { useAction } from '../../app/ui/useAction';
import { Modal } from '../../app/ui/Modal';
import { removeEntry, saveEntry } from './api';
import { canSaveEntry, entryDays, eventKind } from './rules';
import type { ForecastEvent } from './types';
import './forecast.css';

type EntryType = 'payment' | 'deposit';
const TYPES = [
  { value: 'payment' as const, label: 'Payment' },
  { value: 'deposit' as const, label: 'Deposit' },
];

interface EntryDialogProps {
  accountId: string;
  event: ForecastEvent;
  /** The entry is saved already as a manual event of the account. */
  saved: boolean;
  today: string;
  onClose: () => void;
  onChanged: () => void;
}

/** Plans a payment or deposit, or changes one predicted occurrence. */
export function EntryDialog({
  accountId,
  event,
  saved,
  today,
  onClose,
  onChanged,
}: EntryDialogProps) {
  const { run } = useAction();
  const kind = eventKind(event);
  const [name, setName] = useState(event.label);
  const [date, setDate] = useState(event.date);
  const [amount, setAmount] = useState(
    event.amountCents === 0 ? '' : (Math.abs(event.amountCents) / 100).toFixed(2),
  );
  const [type, setType] = useState<EntryType>(event.amountCents > 0 ? 'deposit' : 'payment');
  const [busy, setBusy] = useState(false);
  const { min, max } = entryDays(today);
  const title =
    kind === 'predicted' ? `Adjust ${event.label}` : event.label || 'Plan a payment or deposit';
  const done = (result: { ok: boolean }) => {
    if (result.ok) onChanged();
  };
  return (
    <Modal title={title} onClose={onClose} className="forecast-dialog">
      <div className="dialog-body forecast-dialog-fields">
        {kind === 'predicted' && (
          <p className="muted">Only this one occurrence changes. The stream keeps its schedule.</p>
        )}
        <Field label="Name">
          <input
            className="input"
            maxLength={200}
            placeholder="Car repair, tax refund…"
            value={name}
            onChange={(e) => {
              setName(e.target.value);
            }}
          />
        </Field>
        <Field label="Date">
          <input
            className="input"
            type="date"
            min={min}
            max={max}
            value={date}
            onChange={(e) => {
              setDate(e.target.value);
            }}
          />
        </Field>
        <Field label="Amount">
          <input
            className="input"
            type="number"
            min={0.01}
            step={0.01}
            placeholder="0.00"
            value={amount}
            onChange={(e) => {
              setAmount(e.target.value);
            }}
          />
        </Field>
        <Field label="Type">
          {(id) => <Select id={id} label="Type" value={type} options={TYPES} onChange={setType} />}
        </Field>
      </div>
      <div className="dialog-actions">
        {saved && (
          <Button
            kind="secondary"
            className="forecast-dialog-remove"
            data-writes=""
            disabled={busy}
            onClick={() => {
              void run(() => removeEntry(accountId, event.id), 'Forecast entry removed', {
                busy: setBusy,
              }).then(done);
            }}
          >
            {kind === 'adjusted' ? 'Reset to predicted' : 'Remove'}
          </Button>
        )}
        <Button kind="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button
          kind="primary"
          disabled={busy || !canSaveEntry(name, date, amount, today)}
          onClick={() => {
            const cents = Math.round(Number(amount) * 100);
            void run(
              () =>
                saveEntry(accountId, event.id, {
                  label: name.trim(),
                  date,
                  amountCents: type === 'deposit' ? cents : -cents,
                }),
              'Forecast entry saved',
              { busy: setBusy },
            ).then(done);
          }}
        >
          {busy ? 'Saving…' : 'Save'}
        </Button>
      </div>
    </Modal>
  );
}
