import type { ReactNode } from 'react';
import { ProductName } from '../ProductMark';

export type ConnectionState = 'connecting' | 'offline' | 'retrying';

interface ConnectionTexts {
  title: [string, string];
  description: string;
  status: string;
  recoveryTitle: string;
  recoveryDescription: string;
}

const TEXTS: Record<ConnectionState, ConnectionTexts> = {
  connecting: {
    title: ['Your workspace.', 'Just a moment.'],
    description: 'Establishing a connection before opening your accounts.',
    status: 'Connecting',
    recoveryTitle: 'Opening Fenmor.',
    recoveryDescription: 'There’s nothing you need to do. Your workspace will open automatically.',
  },
  offline: {
    title: ['We can’t reach', 'Fenmor right now.'],
    description: 'We’ll open your workspace as soon as the connection is back.',
    status: 'Waiting for a connection',
    recoveryTitle: 'We’re still trying.',
    recoveryDescription: 'You can leave this window open. Fenmor will reconnect automatically.',
  },
  retrying: {
    title: ['Let’s try', 'that again.'],
    description: 'Checking whether Fenmor is available again.',
    status: 'Reconnecting',
    recoveryTitle: 'Checking again.',
    recoveryDescription: 'We’ll open your workspace when Fenmor responds.',
  },
};

export interface ConnectionScreenProps {
  state: ConnectionState;
  /** The live line under the signal: what is happening right now. */
  progress: ReactNode;
  /** Buttons, if any. */
  actions?: ReactNode;
  /** Whether changes of `progress` are announced (a countdown ticking every second is not). */
  announce?: boolean;
}

/** What shows while the client cannot yet open the workspace. */
export function ConnectionScreen({
  state,
  progress,
  actions,
  announce = true,
}: ConnectionScreenProps) {
  const texts = TEXTS[state];
  return (
    <main className="connection" data-testid="connection" data-state={state}>
      <header className="connection-header" data-window-drag="deep">
        <ProductName />
        <span className="connection-status">
          <span className="connection-dot" aria-hidden="true" />
          {texts.status}
        </span>
      </header>

      <section className="connection-body" aria-labelledby="connection-title">
        <p className="connection-eyebrow">Connection</p>
        <h1 className="connection-title" id="connection-title">
          <span>{texts.title[0]}</span>
          <span className="connection-title-second">{texts.title[1]}</span>
        </h1>
        <p className="connection-description">{texts.description}</p>

        <div className="connection-panel">
          <div className="connection-signal" aria-hidden="true">
            <span />
            <span />
            <span />
          </div>
          <div className="connection-progress">
            <p
              className="connection-progress-line"
              role="status"
              aria-live={announce ? 'polite' : 'off'}
            >
              {progress}
            </p>
            {actions ? <div className="connection-actions">{actions}</div> : null}
          </div>
        </div>

        <div className="connection-recovery">
          <p className="connection-recovery-title">{texts.recoveryTitle}</p>
          <p className="connection-recovery-description">{texts.recoveryDescription}</p>
        </div>
      </section>

      <footer className="connection-footer">
        <span>Every account. One clear picture.</span>
        <span className="connection-footer-state">No connection established</span>
      </footer>
    </main>
  );
}
