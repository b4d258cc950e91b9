import { useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { authPost } from '../api';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { AuthCard, FormError } from './AuthCard';
import { NewPasswordField } from './PasswordStrength';
import { strengthHoldsBack } from './strength';
import { useFormSubmit } from './useFormSubmit';
import { useStrength } from './useStrength';

const NO_WORDS: string[] = [];

/** "/reset": ask for a reset link, or, opened from one, choose the new password. */
export function ResetPage() {
  const [params] = useSearchParams();
  const token = params.get('token');
  return token ? <NewPasswordCard token={token} /> : <RequestCard />;
}

function RequestCard() {
  const [email, setEmail] = useState('');
  const [sentTo, setSentTo] = useState<string | null>(null);

  const { busy, error, submit } = useFormSubmit(async () => {
    await authPost('request-password-reset', { email, redirectTo: '/reset' });
    setSentTo(email);
  });

  if (sentTo !== null) {
    return (
      <AuthCard footer={<Link to="/login">Back to sign in</Link>}>
        <header className="auth-heading">
          <h1>Check your email</h1>
          <p className="muted">{`A reset link is on its way to ${sentTo}.`}</p>
        </header>
      </AuthCard>
    );
  }

  return (
    <AuthCard footer={<Link to="/login">Back to sign in</Link>}>
      <header className="auth-heading">
        <h1>Reset your password</h1>
        <p className="muted">We will email you a link to choose a new one.</p>
      </header>
      <form className="auth-form" onSubmit={(event) => void submit(event)}>
        <Field label="Email">
          <input
            type="email"
            name="email"
            autoComplete="email"
            required
            value={email}
            onChange={(event) => {
              setEmail(event.target.value);
            }}
          />
        </Field>
        <FormError message={error} />
        <Button kind="primary" type="submit" disabled={busy} className="auth-submit">
          {busy ? 'Sending…' : 'Send reset link'}
        </Button>
      </form>
    </AuthCard>
  );
}

function NewPasswordCard({ token }: { token: string }) {
  const [password, setPassword] = useState('');
  const [changed, setChanged] = useState(false);
  const strength = useStrength(password, NO_WORDS);

  const { busy, error, submit } = useFormSubmit(async () => {
    await authPost('reset-password', { newPassword: password, token });
    setChanged(true);
  });

  if (changed) {
    return (
      <AuthCard>
        <header className="auth-heading">
          <h1>Password changed</h1>
          <p className="muted">You can sign in with your new password.</p>
        </header>
        <Link to="/login" className="auth-link-button">
          Go to sign in
        </Link>
      </AuthCard>
    );
  }

  return (
    <AuthCard>
      <header className="auth-heading">
        <h1>Choose a new password</h1>
      </header>
      <form className="auth-form" onSubmit={(event) => void submit(event)}>
        <NewPasswordField
          label="New password"
          name="newPassword"
          value={password}
          onChange={setPassword}
          result={strength}
        />
        <FormError message={error} />
        <Button
          kind="primary"
          type="submit"
          disabled={busy || strengthHoldsBack(strength)}
          className="auth-submit"
        >
          {busy ? 'Saving…' : 'Change password'}
        </Button>
      </form>
    </AuthCard>
  );
}
