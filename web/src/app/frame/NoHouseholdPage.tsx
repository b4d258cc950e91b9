import { House } from 'lucide-react';
import { useState } from 'react';
import { signOut, useSession } from '../../auth';
import { StandalonePageFrame } from '../standalone/StandalonePageFrame';
import { Button } from '../ui/Button';
import { useAction } from '../ui/useAction';

/** For an account that belongs to no household: what to do, and "Sign out". */
export function NoHouseholdPage() {
  const { refresh } = useSession();
  const { run } = useAction();
  const [busy, setBusy] = useState(false);
  return (
    <StandalonePageFrame>
      <main className="centered-page" data-writable="">
        <div className="centered-card">
          <span className="centered-icon" aria-hidden="true">
            <House />
          </span>
          <h1 className="centered-title">This account is not in a household</h1>
          <p className="centered-text">
            Fenmor keeps your accounts, transactions, and budgets in a household. Ask the person who
            invited you to send a new invite, then sign up again with the link in the email.
          </p>
          <div className="centered-actions">
            <Button
              kind="secondary"
              disabled={busy}
              onClick={() => {
                void run(() => signOut(refresh), undefined, { busy: setBusy });
              }}
            >
              Sign out
            </Button>
          </div>
        </div>
      </main>
    </StandalonePageFrame>
  );
}
