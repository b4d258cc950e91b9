import { UserRoundSearch } from 'lucide-react';
import { useState } from 'react';
import { adminAuthPost, errorMessage } from '../../api';
import type { SessionUser } from '../../auth';
import { Button } from '../ui/Button';

/**
 * While staff view the app as `user`: who is being viewed, and "Stop", which ends the viewing and
 * takes the whole page back to that user in the administration console.
 */
export function ImpersonationBar({ user }: { user: SessionUser }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const stop = async () => {
    setBusy(true);
    setError(null);
    try {
      await adminAuthPost('stop-impersonating', {});
      window.location.assign(`/admin/users?id=${encodeURIComponent(user.id)}`);
    } catch (failure) {
      setError(errorMessage(failure));
      setBusy(false);
    }
  };
  return (
    <div className="impersonation-bar" role="status">
      <UserRoundSearch className="banner-icon" aria-hidden="true" />
      <p className="impersonation-text">
        Viewing as {user.email} · read-only{error ? ` · ${error}` : ''}
      </p>
      <Button
        kind="secondary"
        className="impersonation-stop"
        disabled={busy}
        onClick={() => {
          void stop();
        }}
      >
        Stop
      </Button>
    </div>
  );
}
