import { useId, useState } from 'react';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { Select } from '../app/ui/Select';
import { sendInvite } from './api';
import type { AccessLevel } from './types';
import { ACCESS_LEVELS } from './wording';
import './household.css';

/** The owner's invite: an address and an access level; the address empties once it is sent. */
export function InviteForm({
  busy,
  sending,
  act,
}: {
  busy: boolean;
  sending: boolean;
  act: (work: () => Promise<unknown>, invite: boolean) => Promise<boolean>;
}) {
  const headingId = useId();
  const [email, setEmail] = useState('');
  const [level, setLevel] = useState<AccessLevel>('VIEWER');

  const onSubmit = async () => {
    if (await act(() => sendInvite(email, level), true)) setEmail('');
  };

  return (
    <section className="household-section" aria-labelledby={headingId}>
      <h3 className="household-section-title" id={headingId}>
        Invite someone
      </h3>
      <form
        className="household-section-row household-invite-form"
        onSubmit={(event) => {
          event.preventDefault();
          void onSubmit();
        }}
      >
        <Field label="Email address" className="household-invite-email">
          <input
            className="input"
            type="email"
            required
            maxLength={320}
            autoComplete="off"
            placeholder="partner@example.com"
            value={email}
            disabled={busy}
            onChange={(event) => {
              setEmail(event.target.value);
            }}
          />
        </Field>
        <Field label="Access level" className="household-invite-level">
          {(id) => (
            <Select
              id={id}
              label="Access level"
              value={level}
              options={ACCESS_LEVELS}
              disabled={busy}
              onChange={setLevel}
            />
          )}
        </Field>
        <Button kind="primary" type="submit" disabled={busy}>
          {sending ? 'Sending…' : 'Send invite'}
        </Button>
      </form>
    </section>
  );
}
