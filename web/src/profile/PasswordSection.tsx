import { useState, type SubmitEvent } from 'react';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { busyAs, useAction } from '../app/ui/useAction';
import { MIN_PASSWORD_LENGTH, PasswordInput } from '../auth';
import { changePassword } from './api';
import './profile.css';

/** "Password": the current and a new password. */
export function PasswordSection() {
  const { run } = useAction();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [busy, setBusy] = useState<true | null>(null);
  // Remounting the fields after a change hides their text again.
  const [round, setRound] = useState(0);

  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    const result = await run(() => changePassword(current, next), 'Password changed', {
      busy: busyAs(setBusy, true),
    });
    if (!result.ok) return;
    setCurrent('');
    setNext('');
    setRound((n) => n + 1);
  };

  return (
    <section className="profile-section" aria-labelledby="profile-password-title">
      <h2 className="profile-section-title" id="profile-password-title">
        Password
      </h2>
      <form className="profile-form" key={round} onSubmit={(event) => void submit(event)}>
        <Field label="Current password">
          {(id) => (
            <PasswordInput
              id={id}
              label="current password"
              placeholder="Enter current password"
              autoComplete="current-password"
              required
              value={current}
              disabled={busy !== null}
              onChange={(event) => {
                setCurrent(event.target.value);
              }}
            />
          )}
        </Field>
        <Field label="New password">
          {(id) => (
            <>
            <PasswordInput
              id={id}
              label="new password"
              placeholder="Create a new password"
              autoComplete="new-password"
              required
              minLength={MIN_PASSWORD_LENGTH}
              aria-describedby={`${id}-hint`}
              value={next}
              disabled={busy !== null}
              onChange={(event) => {
                setNext(event.target.value);
              }}
            />
            <p className="field-hint muted" id={`${id}-hint`}>
              Use at least 10 characters.
            </p>
            </>
          )}
        </Field>
        <p className="profile-note muted">Changing your password signs you out on other devices.</p>
        <div className="profile-actions">
          <Button kind="primary" type="submit" disabled={busy !== null}>
            {busy ? 'Changing…' : 'Change password'}
          </Button>
        </div>
      </form>
    </section>
  );
}
