import { useState } from 'react';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { useAction } from '../app/ui/useAction';
import { renameHousehold } from './api';
import './household.css';

export const MAX_NAME_LENGTH = 60;

/** The owner's card for the household's name. */
export function NameCard({ name, onRenamed }: { name: string; onRenamed: () => unknown }) {
  const { run } = useAction();
  const [typed, setTyped] = useState(name);
  const [shown, setShown] = useState(name);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // A new name from a reload fills the field.
  if (shown !== name) {
    setShown(name);
    setTyped(name);
  }

  const onSubmit = async () => {
    const trimmed = typed.trim();
    if (trimmed === '') {
      setError('Household name cannot be empty.');
      return;
    }
    const result = await run(() => renameHousehold(trimmed), 'Household renamed', {
      busy: setSaving,
    });
    if (!result.ok) return;
    setTyped(result.value.name);
    void onRenamed();
  };

  return (
    <form
      className="household-card household-name-form"
      onSubmit={(event) => {
        event.preventDefault();
        void onSubmit();
      }}
      noValidate
    >
      <Field label="Household name" error={error} className="household-name-field">
        <input
          className="input"
          type="text"
          value={typed}
          maxLength={MAX_NAME_LENGTH}
          disabled={saving}
          autoComplete="off"
          onChange={(event) => {
            setTyped(event.target.value);
            setError(null);
          }}
        />
      </Field>
      <Button kind="primary" type="submit" disabled={saving || typed.trim() === name}>
        {saving ? 'Saving…' : 'Save name'}
      </Button>
    </form>
  );
}
