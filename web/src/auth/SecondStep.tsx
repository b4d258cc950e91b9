import { useEffect, useRef, useState } from 'react';
import { authPost } from '../api';
import { Button, TextButton } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { FormError } from './AuthCard';
import { useFormSubmit } from './useFormSubmit';

type Mode = 'authenticator' | 'backup';

const MODES = {
  authenticator: {
    line: 'Enter the 6-digit code from your authenticator app.',
    label: 'Verification code',
    call: 'two-factor/verify-totp',
    switchTo: 'backup',
    switchLabel: 'Use a backup code instead',
  },
  backup: {
    line: 'Enter one of your backup codes.',
    label: 'Backup code',
    call: 'two-factor/verify-backup-code',
    switchTo: 'authenticator',
    switchLabel: 'Use an authenticator code',
  },
} as const;

/**
 * The second step of a two-step sign-in: an authenticator code or a backup code, and whether to
 * trust this device. It replaces the sign-in form, which keeps what was typed.
 */
export function SecondStep({
  onVerified,
  onBack,
}: {
  onVerified: () => Promise<void>;
  onBack: () => void;
}) {
  const [mode, setMode] = useState<Mode>('authenticator');
  const [code, setCode] = useState('');
  const [trustDevice, setTrustDevice] = useState(false);
  const codeField = useRef<HTMLInputElement>(null);
  const current = MODES[mode];

  // The code field takes the focus when the step opens and when the mode changes.
  useEffect(() => {
    codeField.current?.focus();
  }, [mode]);

  const { busy, error, submit, clearError } = useFormSubmit(async () => {
    await authPost(current.call, { code: code.trim(), trustDevice });
    await onVerified();
  });

  return (
    <>
      <header className="auth-heading">
        <h1>Two-step verification</h1>
        <p className="muted">{current.line}</p>
      </header>
      <form className="auth-form" onSubmit={(event) => void submit(event)}>
        <Field label={current.label}>
          {mode === 'authenticator' ? (
            <input
              key="authenticator"
              ref={codeField}
              name="code"
              inputMode="numeric"
              autoComplete="one-time-code"
              placeholder="123456"
              pattern="[0-9]{6}"
              maxLength={6}
              required
              value={code}
              onChange={(event) => {
                setCode(event.target.value);
              }}
            />
          ) : (
            <input
              key="backup"
              ref={codeField}
              name="code"
              autoComplete="one-time-code"
              spellCheck={false}
              required
              value={code}
              onChange={(event) => {
                setCode(event.target.value);
              }}
            />
          )}
        </Field>
        <label className="auth-check">
          <input
            type="checkbox"
            checked={trustDevice}
            onChange={(event) => {
              setTrustDevice(event.target.checked);
            }}
          />
          Trust this device for 30 days
        </label>
        <FormError message={error} />
        <Button kind="primary" type="submit" disabled={busy} className="auth-submit">
          {busy ? 'Verifying…' : 'Verify'}
        </Button>
      </form>
      <div className="auth-step-links">
        <TextButton
          onClick={() => {
            setMode(current.switchTo);
            setCode('');
            clearError();
          }}
        >
          {current.switchLabel}
        </TextButton>
        <TextButton onClick={onBack}>Back to sign in</TextButton>
      </div>
    </>
  );
}
