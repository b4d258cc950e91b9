import { ArrowLeft, SearchX, ShieldAlert, ShieldCheck } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import { useSession } from '../../auth';
import { ProductName } from '../ProductMark';
import { StandalonePageFrame } from '../standalone/StandalonePageFrame';
import { EmptyState } from '../ui/EmptyState';
import { ThemeToggle } from '../ui/ThemeToggle';
import { WindowControls } from '../ui/WindowControls';

function GuardMessage({
  icon,
  title,
  text,
  link,
}: {
  icon: ReactNode;
  title: string;
  text: string;
  link: { to: string; label: string };
}) {
  return (
    <StandalonePageFrame>
      <main className="centered-page">
        <div className="centered-card">
          <span className="centered-icon" aria-hidden="true">
            {icon}
          </span>
          <h1 className="centered-title">{title}</h1>
          <p className="centered-text">{text}</p>
          <div className="centered-actions">
            <Link className="button" data-kind="secondary" to={link.to}>
              {link.label}
            </Link>
          </div>
        </div>
      </main>
    </StandalonePageFrame>
  );
}

/**
 * The administration console is for staff with two-factor authentication on. Staff without it
 * are sent to set it up; everyone else is told the page does not exist.
 */
export function AdminGuard({ children }: { children: ReactNode }) {
  const { user } = useSession();
  if (user?.role === 'admin' && user.twoFactorEnabled) return children;
  if (user?.role === 'admin') {
    return (
      <GuardMessage
        icon={<ShieldAlert />}
        title="Two-factor authentication required"
        text="Admin tools need two-factor authentication on your account."
        link={{ to: '/settings/profile', label: 'Set up two-factor authentication' }}
      />
    );
  }
  return (
    <GuardMessage
      icon={<SearchX />}
      title="Page not found"
      text="This page does not exist."
      link={{ to: '/', label: 'Go to Fenmor' }}
    />
  );
}

/**
 * The console's place: its own header (the way back to the app, the theme, the window controls)
 * over a page-coloured area that the console fills once it has loaded.
 */
export function AdminConsoleArea({ children }: { children?: ReactNode }) {
  return (
    <div className="admin-console-area" data-testid="admin-console">
      <header className="app-header" data-window-drag="deep">
        <div className="app-header-start">
          <ProductName />
          <span className="admin-console-title">Administration</span>
        </div>
        <div className="app-header-end">
          <Link className="button" data-kind="quiet" to="/">
            <ArrowLeft aria-hidden="true" />
            Back to Fenmor
          </Link>
          <ThemeToggle />
        </div>
        <WindowControls />
      </header>
      <main className="admin-console-main">
        {children ?? (
          <div className="frame-placeholder">
            <EmptyState
              icon={<ShieldCheck />}
              title="Administration"
              titleAs="h1"
              text="The staff tools are not part of this version yet."
            />
          </div>
        )}
      </main>
    </div>
  );
}
