// Test helpers for the account-entry screens: the screens on their routes under a session, and
// the local service's outbox.
import { render } from '@testing-library/react';
import { StrictMode } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { LoginPage } from './LoginPage';
import { ResetPage } from './ResetPage';
import { SessionProvider, useSession } from './SessionProvider';
import { SignupPage } from './SignupPage';
import { VerifyPage } from './VerifyPage';

function Home() {
  const { status, user } = useSession();
  return <p data-testid="home">{`Home: ${status} ${user?.email ?? ''}`}</p>;
}

/** Renders the account-entry routes (and a stand-in for "/") at `path`, in strict mode. */
export function renderScreen(path: string) {
  const router = createMemoryRouter(
    [
      { path: '/login', element: <LoginPage /> },
      { path: '/signup', element: <SignupPage /> },
      { path: '/verify', element: <VerifyPage /> },
      { path: '/reset', element: <ResetPage /> },
      { path: '/', element: <Home /> },
    ],
    { initialEntries: [path] },
  );
  const view = render(
    <StrictMode>
      <SessionProvider>
        <RouterProvider router={router} />
      </SessionProvider>
    </StrictMode>,
  );
  return { ...view, router };
}

interface OutboxEmail {
  to: string;
  subject: string;
  text: string;
}

/** The newest e-mail to `to` in the service's outbox, if any. */
export async function newestEmailTo(serviceUrl: string, to: string): Promise<OutboxEmail | null> {
  const response = await fetch(`${serviceUrl}/dev/outbox`);
  const emails = (await response.json()) as OutboxEmail[];
  return emails.find((email) => email.to === to) ?? null;
}

/** The path and query of the one client link in an e-mail ("/verify?token=…"). */
export function linkPath(email: OutboxEmail): string {
  const link = /\bhttps?:\/\/\S+|\b[a-z-]+:\/\/\S+/.exec(email.text)?.[0];
  if (!link) throw new Error(`No link in "${email.subject}".`);
  const url = new URL(link);
  return url.pathname + url.search;
}
