import { useEffect, useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { apiUrl, authPost, withAuth } from '../api';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { AuthCard, FormError } from './AuthCard';
import { NewPasswordField } from './PasswordStrength';
import { ResendButton } from './ResendButton';
import { strengthHoldsBack } from './strength';
import { useFormSubmit } from './useFormSubmit';
import { useEmailTaken } from './useEmailStatus';
import { useStrength } from './useStrength';

/**
 * Whether this service takes an account without an invite now (a service for one's own money
 * with no account yet). Anything but a clear yes keeps the invite field.
 */
function useFoundingOpen(): boolean {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const controller = new AbortController();
    fetch(apiUrl('/api/signup/status'), withAuth({ signal: controller.signal }))
      .then(async (response) =>
        response.ok ? ((await response.json()) as { inviteRequired?: unknown }) : null,
      )
      .then(
        (body) => {
          setOpen(body?.inviteRequired === false);
        },
        () => undefined,
      );
    return () => {
      controller.abort();
    };
  }, []);
  return open;
}

/** "/signup": create an account with an invite code (the first account of a new service: none). */
export function SignupPage() {
  const founding = useFoundingOpen();
  const [params] = useSearchParams();
  const [inviteCode, setInviteCode] = useState(() => params.get('invite') ?? '');
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [created, setCreated] = useState<string | null>(null);
  const taken = useEmailTaken(email);
  const strength = useStrength(password, [email, name]);

  const { busy, error, submit } = useFormSubmit(async () => {
    await authPost(
      'sign-up/email',
      founding ? { name, email, password } : { name, email, password, inviteCode },
    );
    setCreated(email);
  });

  if (created !== null) return <CheckEmailCard email={created} />;

  return (
    <AuthCard footer={<Link to="/login">Already have an account? Sign in</Link>}>
      <header className="auth-heading">
        <h1>Create your account</h1>
        <p className="muted">
          {founding
            ? 'This is the first account here: it will own a new household, and you can invite others later.'
            : 'Fenmor is invite only while it is in development.'}
        </p>
      </header>
      <form className="auth-form" onSubmit={(event) => void submit(event)}>
        {founding ? null : (
          <Field label="Invite code">
            <input
              name="inviteCode"
              autoComplete="off"
              spellCheck={false}
              required
              value={inviteCode}
              onChange={(event) => {
                setInviteCode(event.target.value);
              }}
            />
          </Field>
        )}
        <Field label="Name">
          <input
            name="name"
            autoComplete="name"
            required
            value={name}
            onChange={(event) => {
              setName(event.target.value);
            }}
          />
        </Field>
        <Field label="Email">
          {(id) => (
            <>
              <input
                id={id}
                type="email"
                name="email"
                autoComplete="email"
                required
                value={email}
                aria-invalid={taken || undefined}
                aria-describedby={taken ? `${id}-taken` : undefined}
                onChange={(event) => {
                  setEmail(event.target.value);
                }}
              />
              {taken ? (
                <p className="field-error" id={`${id}-taken`} role="alert">
                  This email already has an account. <Link to="/login">Sign in</Link> or{' '}
                  <Link to="/reset">reset your password</Link>.
                </p>
              ) : null}
            </>
          )}
        </Field>
        <NewPasswordField
          label="Password"
          name="password"
          value={password}
          onChange={setPassword}
          result={strength}
        />
        <FormError message={error} />
        <Button
          kind="primary"
          type="submit"
          disabled={busy || taken || strengthHoldsBack(strength)}
          className="auth-submit"
        >
          {busy ? 'Creating…' : 'Create account'}
        </Button>
      </form>
    </AuthCard>
  );
}

/** After sign-up: the address must be confirmed before the first sign-in. */
function CheckEmailCard({ email }: { email: string }) {
  return (
    <AuthCard footer={<Link to="/login">Back to sign in</Link>}>
      <header className="auth-heading">
        <h1>Check your email</h1>
        <p>{`Confirm ${email} to finish setting up Fenmor.`}</p>
      </header>
      <p className="muted">
        The link expires shortly. You can sign in once the address is verified.
      </p>
      <ResendButton
        idleLabel="Resend email"
        send={() => authPost('send-verification-email', { email })}
      />
    </AuthCard>
  );
}
