import { useState } from 'react';
import { localDateKey, moneyInputText, parseMoney } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { signedAmount, type Direction } from '../../app/ui/dateInput';
import { DateField } from '../../app/ui/DateField';
import { DirectionToggle } from '../../app/ui/DirectionToggle';
import { Field } from '../../app/ui/Field';
import { MoneyInput } from '../../app/ui/MoneyInput';
import type { ManualTransactionFields } from './api';
import './manual.css';

export interface ManualTransactionFormProps {
  /** The transaction being edited; none for a new one. */
  initial?: ManualTransactionFields;
  /** A debt account: "Charge" and "Payment". */
  debt: boolean;
  busy: boolean;
  submitLabel: string;
  /** Sends the checked fields; answers whether it worked (a new form then empties). */
  onSubmit: (fields: ManualTransactionFields) => Promise<boolean>;
  onCancel?: () => void;
}

export const TRANSACTION_NAME_MAX = 120;

/** A hand-recorded transaction: name, date, amount and direction. */
export function ManualTransactionForm({
  initial,
  debt,
  busy,
  submitLabel,
  onSubmit,
  onCancel,
}: ManualTransactionFormProps) {
  const [name, setName] = useState(initial?.name ?? '');
  const [date, setDate] = useState(initial?.date ?? localDateKey(new Date()));
  const [amount, setAmount] = useState(
    initial ? moneyInputText(Math.abs(initial.amountCents)) : '',
  );
  const [direction, setDirection] = useState<Direction>(
    initial && initial.amountCents > 0 ? 'IN' : 'OUT',
  );
  const [message, setMessage] = useState<string | null>(null);

  const cents = parseMoney(amount);
  const changesAmount =
    initial !== undefined &&
    cents !== null &&
    signedAmount(cents, direction) !== initial.amountCents;

  const submit = async () => {
    if (name.trim() === '') {
      setMessage('Give the transaction a name.');
      return;
    }
    if (cents === null) {
      setMessage('Enter an amount above zero.');
      return;
    }
    if (date.trim() === '') {
      setMessage('Choose a date.');
      return;
    }
    setMessage(null);
    const ok = await onSubmit({
      name: name.trim(),
      date: date.trim(),
      amountCents: signedAmount(cents, direction),
    });
    if (ok && !initial) {
      setName('');
      setAmount('');
      setDirection('OUT');
    }
  };

  return (
    <form
      className="manual-inline-form"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <div className="manual-row">
        <Field label="Name">
          <input
            className="input"
            maxLength={TRANSACTION_NAME_MAX}
            autoComplete="off"
            value={name}
            onChange={(event) => {
              setName(event.target.value);
            }}
          />
        </Field>
        <Field label="Date">
          <DateField value={date} onChange={setDate} />
        </Field>
      </div>
      <div className="manual-row">
        <Field label="Amount">
          <MoneyInput value={amount} onChange={setAmount} />
        </Field>
        <Field label="Direction">
          {(id) => (
            <DirectionToggle id={id} debt={debt} value={direction} onChange={setDirection} />
          )}
        </Field>
      </div>
      {changesAmount && (
        <p className="muted">Changing the amount clears any category splits on this transaction.</p>
      )}
      {message !== null && (
        <p className="manual-message negative" role="alert">
          {message}
        </p>
      )}
      <div className="manual-form-actions">
        {onCancel && (
          <Button kind="secondary" onClick={onCancel}>
            Cancel
          </Button>
        )}
        <Button kind="primary" type="submit" disabled={busy}>
          {submitLabel}
        </Button>
      </div>
    </form>
  );
}
