import { useId, useState } from 'react';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { Select } from '../app/ui/Select';
import type { HouseholdMember } from './types';
import './household.css';

/** The owner's hand-over: the chosen member (the first until another is picked) and "Transfer…". */
export function TransferSection({
  candidates,
  busy,
  onTransfer,
}: {
  candidates: readonly HouseholdMember[];
  busy: boolean;
  onTransfer: (member: HouseholdMember) => void;
}) {
  const headingId = useId();
  const [picked, setPicked] = useState<string | null>(null);
  const chosen = candidates.find((member) => member.userId === picked) ?? candidates[0];
  if (!chosen) return null;
  return (
    <section className="household-section" aria-labelledby={headingId}>
      <h3 className="household-section-title" id={headingId}>
        Transfer ownership
      </h3>
      <p className="household-section-text">
        Makes {chosen.name} the owner and moves you to edit access. You cannot undo this yourself.
      </p>
      <div className="household-section-row">
        {candidates.length > 1 && (
          <Field label="New owner" className="household-owner-field">
            {(id) => (
              <Select
                id={id}
                label="New owner"
                value={chosen.userId}
                options={candidates.map((member) => ({ value: member.userId, label: member.name }))}
                disabled={busy}
                onChange={setPicked}
              />
            )}
          </Field>
        )}
        <Button
          kind="secondary"
          disabled={busy}
          onClick={() => {
            onTransfer(chosen);
          }}
        >
          Transfer…
        </Button>
      </div>
    </section>
  );
}
