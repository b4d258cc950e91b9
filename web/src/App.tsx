import { useEffect, useState } from 'react';
import { useLocation } from 'react-router';
import { invoke, rejectionText } from './desktop/transport';
import { useShellEvent } from './desktop/useShellEvent';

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

export default function App() {
  const { pathname } = useLocation();
  const [token, setToken] = useState<TokenStatus>({ kind: 'checking' });
  const [lastEvent, setLastEvent] = useState<string | null>(null);

  useEffect(() => {
    let mounted = true;
    invoke('read_session_token').then(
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

  useShellEvent('menu', (e) => {
    setLastEvent(JSON.stringify(e.payload));
  });

  return (
    <main className="page">
      <h1>Fenmor</h1>
      <dl className="facts">
        <dt>Route</dt>
        <dd data-testid="route">{pathname}</dd>
        <dt>Session</dt>
        <dd data-testid="token-status">{tokenStatusText(token)}</dd>
        <dt>Last menu event</dt>
        <dd>
          <code data-testid="last-event">{lastEvent ?? 'none'}</code>
        </dd>
      </dl>
    </main>
  );
}
