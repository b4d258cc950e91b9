import { useEffect, useState } from 'react';
import { useLocation, useOutletContext } from 'react-router';
import { loadBridge } from '../desktop/bridge';
import { rejectionText } from '../desktop/transport';
import type { FrameContext } from './Frame';

type TokenStatus =
  { kind: 'checking' } | { kind: 'none' } | { kind: 'stored' } | { kind: 'error'; text: string };

function tokenStatusText(status: TokenStatus): string {
  switch (status.kind) {
    case 'checking':
      return 'Session token: checking';
    case 'none':
      return 'Session token: none';
    case 'stored':
      return 'Session token: stored';
    case 'error':
      return `Bridge error: ${status.text}`;
  }
}

/** Placeholder page: the route, whether a session token is stored, and the last menu action. */
export function StatusPage() {
  const { pathname } = useLocation();
  const { lastMenuAction } = useOutletContext<FrameContext>();
  const [token, setToken] = useState<TokenStatus>({ kind: 'checking' });

  useEffect(() => {
    let mounted = true;
    loadBridge('secrets')
      .then((secrets) => secrets.readSecret())
      .then(
        (result) => {
          // Only whether a token is stored is shown, never the token itself.
          if (mounted) setToken({ kind: result === null ? 'none' : 'stored' });
        },
        (reason: unknown) => {
          if (mounted) setToken({ kind: 'error', text: rejectionText(reason) });
        },
      );
    return () => {
      mounted = false;
    };
  }, []);

  return (
    <section className="page">
      <h1>Fenmor</h1>
      <dl className="facts">
        <dt>Route</dt>
        <dd data-testid="route">{pathname}</dd>
        <dt>Session</dt>
        <dd data-testid="token-status">{tokenStatusText(token)}</dd>
        <dt>Last menu event</dt>
        <dd>
          <code data-testid="last-event">
            {lastMenuAction ? JSON.stringify(lastMenuAction) : 'none'}
          </code>
        </dd>
      </dl>
    </section>
  );
}
