import { useEffect, useRef, useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { apiUrl, withAuth, withQuery } from '../api';
import { AuthCard } from './AuthCard';

type State = 'working' | 'done' | 'failed';

/** Confirms the address of an e-mailed link: true on a success status, false otherwise. */
async function verifyEmail(token: string): Promise<boolean> {
  try {
    const response = await fetch(
      apiUrl(withQuery('/api/auth/verify-email', { token })),
      withAuth(),
    );
    return response.ok;
  } catch {
    return false;
  }
}

/** "/verify": the page an e-mailed confirmation link opens. */
export function VerifyPage() {
  const [params] = useSearchParams();
  const token = params.get('token');
  const [state, setState] = useState<State>(token ? 'working' : 'done');
  // A link works once: the call is made once per token, even when the effect runs again.
  const call = useRef<{ token: string; result: Promise<boolean> } | null>(null);

  useEffect(() => {
    if (!token) return;
    if (call.current?.token !== token) call.current = { token, result: verifyEmail(token) };
    let current = true;
    void call.current.result.then((ok) => {
      if (current) setState(ok ? 'done' : 'failed');
    });
    return () => {
      current = false;
    };
  }, [token]);

  const goToSignIn = (
    <Link to="/login" className="auth-link-button">
      Go to sign in
    </Link>
  );
  switch (state) {
    case 'working':
      return (
        <AuthCard>
          <header className="auth-heading" role="status">
            <h1>Confirming your email</h1>
            <p className="muted">One moment…</p>
          </header>
        </AuthCard>
      );
    case 'done':
      return (
        <AuthCard>
          <header className="auth-heading">
            <h1>Email verified</h1>
            <p className="muted">Your address is confirmed.</p>
          </header>
          {goToSignIn}
        </AuthCard>
      );
    case 'failed':
      return (
        <AuthCard>
          <header className="auth-heading">
            <h1>That link did not work</h1>
            <p className="muted">
              It may have expired or already been used. Sign in to send a new one.
            </p>
          </header>
          {goToSignIn}
        </AuthCard>
      );
  }
}
