import { CircleCheck, CircleX } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useSearchParams } from 'react-router';
import { RETURN_ADDRESS, returnToApp } from './returnToApp';

/**
 * Where the hosted Link page ends when the user finished in the system browser: says how the
 * link ended ("?status=failed" when it did not connect), sends the page to the application's own
 * address once, and offers the same address as a link. The application reads the outcome from
 * the link session itself.
 */
export function PlaidCompletePage() {
  const [params] = useSearchParams();
  const failed = params.get('status') === 'failed';
  const sent = useRef(false);
  useEffect(() => {
    if (sent.current) return;
    sent.current = true;
    returnToApp();
  }, []);

  return (
    <main className="centered-page">
      <div className="centered-card">
        <span className="centered-icon" data-tone={failed ? 'error' : undefined} aria-hidden="true">
          {failed ? <CircleX /> : <CircleCheck />}
        </span>
        <h1 className="centered-title">{failed ? 'Bank not connected' : 'Bank connected'}</h1>
        <p className="centered-text">
          {failed
            ? "The bank connection didn't finish. You can close this tab and try again in Fenmor."
            : 'You can close this tab and return to Fenmor.'}
        </p>
        <div className="centered-actions">
          <a className="button" data-kind="primary" href={RETURN_ADDRESS}>
            Return to Fenmor
          </a>
        </div>
      </div>
    </main>
  );
}
