import { useState, type SubmitEvent } from 'react';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { busyAs, useAction } from '../app/ui/useAction';
import { useSession } from '../auth';
import { rename } from './api';
import './profile.css';

/** "Personal details": the display name. */
export function NameSection({ name }: { name: string }) {
  const { refresh } = useSession();
  const { run } = useAction();
  const [saved, setSaved] = useState(name.trim());
  const [value, setValue] = useState(name);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<true | null>(null);
  const trimmed = value.trim();

  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    if (trimmed === '') {
      setError('Name cannot be empty.');
      return;
    }
    const result = await run(
      async () => {
        await rename(trimmed);
        await refresh();
      },
      'Name updated',
      { busy: busyAs(setBusy, true) },
    );
    if (!result.ok) return;
    setSaved(trimmed);
    setValue(trimmed);
  };

  return (
    <section className="profile-section" aria-labelledby="profile-details-title">
      <h2 className="profile-section-title" id="profile-details-title">
        Personal details
      </h2>
      <form className="profile-form" noValidate onSubmit={(event) => void submit(event)}>
        <Field label="Display name" error={error}>
          <input
            className="input"
            autoComplete="name"
            value={value}
            disabled={busy !== null}
            onChange={(event) => {
              setValue(event.target.value);
              setError(null);
            }}
          />
        </Field>
        <p className="field-hint muted">Your name, as you’d like it to appear in Fenmor.</p>
        <div className="profile-actions">
          <Button kind="primary" type="submit" disabled={busy !== null || trimmed === saved}>
            {busy ? 'Saving…' : 'Save name'}
          </Button>
        </div>
      </form>
    </section>
  );
}
