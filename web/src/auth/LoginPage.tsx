import { NetWorthPreview } from '../planning/dashboard/NetWorthPreview';
import { useState, type SubmitEvent } from 'react';
import { Link, useNavigate } from 'react-router';
import { AuthError, authPost, errorMessage } from '../api';
import { Button, TextButton } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { FormError } from './AuthCard';
import { PasswordInput } from './PasswordInput';
import { ProductMark } from './ProductMark';
import { SecondStep } from './SecondStep';
import { useSession } from './SessionProvider';
import { useBrowserOnline } from './useBrowserOnline';
import { useCountdown } from './useCountdown';
import './auth.css';

type Failure = { kind: 'message'; message: string } | { kind: 'unverified' };

/** "/login": e-mail and password, then the second step when the account asks for one. */
export function LoginPage() {
  const { refresh } = useSession();
  const navigate = useNavigate();
  const online = useBrowserOnline();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<Failure | null>(null);
  const [secondStep, setSecondStep] = useState(false);
  const countdown = useCountdown();
  const [resent, setResent] = useState(false);

  const resend = () => {
    countdown.start();
    setResent(true);
    // The outcome is not shown; a failure changes nothing for the user.
    authPost('send-verification-email', { email }).catch(() => undefined);
  };

  const signedIn = async () => {
    await refresh();
    await navigate('/');
  };

  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    setFailure(null);
    setBusy(true);
    try {
      const answer = await authPost<{ twoFactorRedirect?: boolean }>('sign-in/email', {
        email,
        password,
      });
      if (answer.twoFactorRedirect) {
        setSecondStep(true);
      } else {
        await signedIn();
      }
    } catch (error) {
      setFailure(
        error instanceof AuthError && error.code === 'EMAIL_NOT_VERIFIED'
          ? { kind: 'unverified' }
          : { kind: 'message', message: errorMessage(error) },
      );
    } finally {
      setBusy(false);
    }
  };

  return (
    <main className="login">
      <div className="login-form-side">
        <div className="login-form-column">
          <ProductMark />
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
                {failure?.kind === 'unverified' ? (
                  <>
                    <FormError message="Confirm your email address to sign in." />
                    <p className="auth-resend">
                      {resent ? 'Verification email sent. ' : null}
                      <TextButton disabled={countdown.seconds > 0} onClick={resend}>
                        {countdown.seconds > 0
                          ? `Resend in ${String(countdown.seconds)}s`
                          : 'Resend verification email'}
                      </TextButton>
                    </p>
                  </>
                ) : (
                  <FormError message={failure?.kind === 'message' ? failure.message : null} />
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
