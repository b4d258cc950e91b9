import { CircleCheck, CircleX } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { loadBridge } from '../../desktop/bridge';

/**
 * Where the bank's hosted page ends outside the app's own window: it says how the link ended
 * (the service adds `status` to the address) and tells the app once: in the desktop build by
 * sending the browser to the app's address, which it also offers as a link; in a browser tab by
 * announcing it to the app's other tabs.
 */
export function PlaidCompletePage() {
  const [params] = useSearchParams();
  const failed = params.get('status') === 'failed';
  const [returnAddress, setReturnAddress] = useState<string | null>(null);
  const sent = useRef(false);
  useEffect(() => {
    if (sent.current) return;
    sent.current = true;
    loadBridge('plaid').then(
      (plaid) => {
        setReturnAddress(plaid.returnAddress);
        plaid.announceLinkFinished();
      },
      () => undefined,
    );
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
        {returnAddress !== null && (
          <div className="centered-actions">
            <a className="button" data-kind="primary" href={returnAddress}>
              Return to Fenmor
            </a>
          </div>
        )}
      </div>
    </main>
  );
}
