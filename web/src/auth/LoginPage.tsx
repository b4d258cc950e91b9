import { useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { AuthError, authPost } from '../api';
import { ProductName } from '../app/ProductMark';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { NetWorthPreview } from '../planning/dashboard/NetWorthPreview';
import { FormError } from './AuthCard';
import { PasswordInput } from './PasswordInput';
import { ResendButton } from './ResendButton';
import { SecondStep } from './SecondStep';
import { useSession } from './SessionProvider';
import { useBrowserOnline } from './useBrowserOnline';
import { useFormSubmit } from './useFormSubmit';
import './auth.css';

/** "/login": e-mail and password, then the second step when the account asks for one. */
export function LoginPage() {
  const { refresh } = useSession();
  const navigate = useNavigate();
  const online = useBrowserOnline();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [secondStep, setSecondStep] = useState(false);
  const [resent, setResent] = useState(false);

  const signedIn = async () => {
    await refresh();
    await navigate('/');
  };

  const { busy, error, failure, submit } = useFormSubmit(async () => {
    const answer = await authPost<{ twoFactorRedirect?: boolean }>('sign-in/email', {
      email,
      password,
    });
    if (answer.twoFactorRedirect) {
      setSecondStep(true);
    } else {
      await signedIn();
    }
  });
  // An address not yet confirmed gets its own line, with a way to send the e-mail again.
  const unverified = failure instanceof AuthError && failure.code === 'EMAIL_NOT_VERIFIED';

  return (
    <main className="login">
      <div className="login-form-side">
        <div className="login-form-column">
          <ProductName size={28} />
          {secondStep ? (
            <SecondStep
              onVerified={signedIn}
              onBack={() => {
                setSecondStep(false);
              }}
            />
          ) : (
            <>
              <header className="auth-heading">
                <h1>Welcome back</h1>
                <p className="muted">Sign in to your Fenmor account.</p>
              </header>
              {online ? null : (
                <p className="auth-offline" role="status">
                  You are offline.
                </p>
              )}
              <form className="auth-form" onSubmit={(event) => void submit(event)}>
                <Field label="Email address">
                  <input
                    type="email"
                    name="email"
                    autoComplete="username"
                    placeholder="you@example.com"
                    required
                    value={email}
                    onChange={(event) => {
                      setEmail(event.target.value);
                    }}
                  />
                </Field>
                <Field label="Password">
                  {(id) => (
                    <>
                      <PasswordInput
                        id={id}
                        name="password"
                        autoComplete="current-password"
                        required
                        value={password}
                        onChange={(event) => {
                          setPassword(event.target.value);
                        }}
                      />
                      <Link to="/reset" className="auth-aside-link">
                        Forgot password?
                      </Link>
                    </>
                  )}
                </Field>
                {unverified ? (
                  <>
                    <FormError message="Confirm your email address to sign in." />
                    <p className="auth-resend">
                      {resent ? 'Verification email sent. ' : null}
                      <ResendButton
                        look="text"
                        idleLabel="Resend verification email"
                        send={() => {
                          setResent(true);
                          return authPost('send-verification-email', { email });
                        }}
                      />
                    </p>
                  </>
                ) : (
                  <FormError message={error} />
                )}
                <Button kind="primary" type="submit" disabled={busy} className="auth-submit">
                  {busy ? 'Signing in…' : 'Sign in'}
                </Button>
              </form>
              <p className="auth-switch">
                Have an invite? <Link to="/signup">Create an account</Link>
              </p>
            </>
          )}
          <p className="auth-footnote muted">Personal finance, in focus.</p>
        </div>
      </div>
      <StoryPanel />
    </main>
  );
}

/** The panel beside the form. */
function StoryPanel() {
  return (
    <aside className="login-story">
      <h2 className="login-story-title">
        <span>Make room for</span>
        <span>what matters.</span>
      </h2>
      <p className="login-story-line">See your money clearly. Plan what comes next.</p>
      <NetWorthPreview />
    </aside>
  );
}
