import { CircleCheck } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { RETURN_ADDRESS, returnToApp } from './returnToApp';

/**
 * Where the hosted Link page ends when the user finished in the system browser: sends the page
 * to the application's own address once, and offers the same address as a link.
 */
export function PlaidCompletePage() {
  const sent = useRef(false);
  useEffect(() => {
    if (sent.current) return;
    sent.current = true;
    returnToApp();
  }, []);

  return (
    <main className="centered-page">
      <div className="centered-card">
        <span className="centered-icon" aria-hidden="true">
          <CircleCheck />
        </span>
        <h1 className="centered-title">Bank connected</h1>
        <p className="centered-text">You can close this tab and return to Fenmor.</p>
        <div className="centered-actions">
          <a className="button" data-kind="primary" href={RETURN_ADDRESS}>
            Return to Fenmor
          </a>
        </div>
      </div>
    </main>
  );
}
