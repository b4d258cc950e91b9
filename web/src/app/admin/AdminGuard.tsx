import { SearchX, ShieldAlert } from 'lucide-react';
import { lazy, Suspense, type ReactNode } from 'react';
import { Link } from 'react-router';
import { useSession } from '../../auth';
import { StandalonePageFrame } from '../standalone/StandalonePageFrame';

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

// The console is its own chunk, fetched the first time an admin opens it.
const AdminConsole = lazy(() => import('../../admin/AdminConsole'));

/** The console's place: a page-coloured area that the console fills once it has loaded. */
export function AdminConsoleArea() {
  return (
    <div className="admin-console-area" data-testid="admin-console">
      <Suspense fallback={null}>
        <AdminConsole />
      </Suspense>
    </div>
  );
}
