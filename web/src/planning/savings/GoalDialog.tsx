import { useRef, useState } from 'react';
import { moneyInputText } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { DateField } from '../../app/ui/DateField';
import { Field } from '../../app/ui/Field';
import { Modal } from '../../app/ui/Modal';
import { MoneyInput } from '../../app/ui/MoneyInput';
import { NAME_MAX, readGoalForm } from './rules';
import type { Goal, GoalFields } from './types';
import './savings.css';

interface GoalDialogProps {
  /** The goal being edited; absent for a new one. */
  goal?: Goal;
  /** A savings write runs. */
  busy: boolean;
  /** Sends the goal; true when it was saved. */
  onSubmit: (fields: GoalFields) => Promise<boolean>;
  onClose: () => void;
}

/** Adds a goal or edits one. It closes after a save and stays open after a failure. */
export function GoalDialog({ goal, busy, onSubmit, onClose }: GoalDialogProps) {
  const nameRef = useRef<HTMLInputElement>(null);
  const [name, setName] = useState(goal?.name ?? '');
  const [target, setTarget] = useState(goal ? moneyInputText(goal.targetCents) : '');
  const [date, setDate] = useState(goal?.targetDate ?? '');
  const [error, setError] = useState<{ field: 'name' | 'target'; message: string } | null>(null);

  const submit = async () => {
    const read = readGoalForm(name, target, date);
    if ('error' in read) {
      setError({ field: read.field, message: read.error });
      return;
    }
    setError(null);
    if (await onSubmit(read.fields)) onClose();
  };

  return (
    <Modal
      title={goal ? 'Edit goal' : 'New goal'}
      onClose={onClose}
      initialFocus={nameRef}
      className="savings-dialog savings-goal-dialog"
    >
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy) void submit();
        }}
      >
        <div className="dialog-body savings-dialog-fields">
          <Field label="Name" error={error?.field === 'name' ? error.message : null}>
            <input
              ref={nameRef}
              className="input"
              maxLength={NAME_MAX}
              autoComplete="off"
              placeholder="Emergency fund"
              value={name}
              onChange={(event) => {
                setName(event.target.value);
              }}
            />
          </Field>
          <Field label="Target" error={error?.field === 'target' ? error.message : null}>
            <MoneyInput value={target} onChange={setTarget} />
          </Field>
          <Field label="Target date (optional)">
            {(id) => <DateField id={id} value={date} onChange={setDate} />}
          </Field>
        </div>
        <div className="dialog-actions">
          <Button kind="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button kind="primary" type="submit" disabled={busy}>
            {busy ? 'Saving…' : goal ? 'Save' : 'Add goal'}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
