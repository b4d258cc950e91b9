import { useCallback, useEffect, useState } from 'react';
import { errorMessage } from '../../api';
import { formatMoney, localDateKey, moneyInputText, parseMoney } from '../../app/format';
import { Button, TextButton } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { DateField } from '../../app/ui/DateField';
import { Field } from '../../app/ui/Field';
import { MoneyInput } from '../../app/ui/MoneyInput';
import { useToast } from '../../app/ui/Toast';
import { useAction } from '../../app/ui/useAction';
import { deleteValue, loadValues, setValue } from './api';
import type { ValueEntry } from './types';
import './manual.css';

type Question = { kind: 'replace'; existing: ValueEntry } | { kind: 'delete'; entry: ValueEntry };

/** The values entered for a VALUATION account, newest first, with the form that adds or moves one. */
export function ValueHistory({
  accountId,
  onChanged,
}: {
  accountId: string;
  onChanged: () => Promise<unknown>;
}) {
  const { run } = useAction();
  const toast = useToast();
  const [entries, setEntries] = useState<ValueEntry[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [amount, setAmount] = useState('');
  const [date, setDate] = useState(() => localDateKey(new Date()));
  const [editing, setEditing] = useState<ValueEntry | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [question, setQuestion] = useState<Question | null>(null);
  const [busy, setBusy] = useState(false);

  const reload = useCallback(
    () =>
      loadValues(accountId).then(
        (list) => {
          setEntries([...list].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0)));
          setLoadError(null);
        },
        (failure: unknown) => {
          setLoadError(errorMessage(failure));
        },
      ),
    [accountId],
  );
  useEffect(() => {
    void reload();
  }, [reload]);

  const save = async (cents: number, day: string) => {
    const moving = editing !== null && editing.date !== day ? editing : null;
    const result = await run(
      async () => {
        await setValue(accountId, cents, day);
        if (moving) {
          try {
            await deleteValue(accountId, moving.date);
          } catch (failure) {
            toast.error("Couldn't remove the old entry", { detail: errorMessage(failure) });
          }
        }
      },
      'Balance updated',
      { busy: setBusy },
    );
    if (!result.ok) return;
    setAmount('');
    setEditing(null);
    await reload();
    await onChanged();
  };

  const submit = () => {
    const cents = parseMoney(amount);
    if (cents === null) {
      setMessage('Enter a value above zero.');
      return;
    }
    const day = date.trim();
    if (day === '') {
      setMessage('Choose a date.');
      return;
    }
    setMessage(null);
    const existing = entries?.find((entry) => entry.date === day);
    if (editing !== null && editing.date !== day && existing) {
      setQuestion({ kind: 'replace', existing });
      return;
    }
    void save(cents, day);
  };

  return (
    <section className="manual-section" aria-labelledby={`values-${accountId}`}>
      <h3 id={`values-${accountId}`}>Value history</h3>
      {loadError !== null && <p className="negative">{loadError}</p>}
      {entries !== null && entries.length === 0 && loadError === null && (
        <p className="muted">No values recorded yet.</p>
      )}
      {entries !== null && entries.length > 0 && (
        <ul className="manual-list">
          {entries.map((entry) => (
            <li key={entry.date}>
              <span className="num">{entry.date}</span>
              <span className="num">{formatMoney(entry.valueCents)}</span>
              <span className="manual-list-actions">
                <TextButton
                  aria-label={`Edit the value from ${entry.date}`}
                  data-writes=""
                  onClick={() => {
                    setEditing(entry);
                    setAmount(moneyInputText(entry.valueCents));
                    setDate(entry.date);
                    setMessage(null);
                  }}
                >
                  Edit
                </TextButton>
                <TextButton
                  aria-label={`Delete the value from ${entry.date}`}
                  data-writes=""
                  onClick={() => {
                    setQuestion({ kind: 'delete', entry });
                  }}
                >
                  Delete
                </TextButton>
              </span>
            </li>
          ))}
        </ul>
      )}
      <div className="manual-inline-form">
        {editing && (
          <p className="manual-editing">
            {`Editing the value from ${editing.date}.`}{' '}
            <TextButton
              onClick={() => {
                setEditing(null);
                setAmount('');
                setDate(localDateKey(new Date()));
              }}
            >
              Cancel
            </TextButton>
          </p>
        )}
        <div className="manual-row">
          <Field label="New value">
            <MoneyInput value={amount} onChange={setAmount} data-writes="" />
          </Field>
          <Field label="Date">
            <DateField value={date} onChange={setDate} />
          </Field>
          <Button kind="primary" disabled={busy} onClick={submit}>
            {busy ? 'Updating…' : 'Update value'}
          </Button>
        </div>
        {message !== null && (
          <p className="manual-message negative" role="alert">
            {message}
          </p>
        )}
      </div>
      {question?.kind === 'replace' && (
        <ConfirmDialog
          title="Replace the existing value?"
          body={`${question.existing.date} already has a value of ${formatMoney(question.existing.valueCents)}. Moving this entry there will replace it.`}
          confirmLabel="Replace"
          onCancel={() => {
            setQuestion(null);
          }}
          onConfirm={() => {
            setQuestion(null);
            const cents = parseMoney(amount);
            if (cents !== null) void save(cents, date.trim());
          }}
        />
      )}
      {question?.kind === 'delete' && (
        <ConfirmDialog
          title="Delete this value?"
          body={`This removes the value recorded on ${question.entry.date}.`}
          confirmLabel="Delete"
          busy={busy}
          onCancel={() => {
            setQuestion(null);
          }}
          onConfirm={() => {
            const entry = question.entry;
            void run(() => deleteValue(accountId, entry.date), 'Value removed', {
              busy: setBusy,
            }).then(async (result) => {
              setQuestion(null);
              if (!result.ok) return;
              if (editing?.date === entry.date) setEditing(null);
              await reload();
              await onChanged();
            });
          }}
        />
      )}
    </section>
  );
}
