import QRCode from 'qrcode';
import { useEffect, useState, type SubmitEvent } from 'react';
import { errorMessage } from '../api';
import { Button } from '../app/ui/Button';
import { Field } from '../app/ui/Field';
import { busyAs, useAction } from '../app/ui/useAction';
import { PasswordInput, useSession } from '../auth';
import { confirmTwoFactor, startTwoFactor, turnOffTwoFactor } from './api';
import { manualKeyOf } from './totp';
import type { TwoFactorSetup } from './types';
import './profile.css';

type Mode = 'idle' | 'enable' | 'setup' | 'codes' | 'disable';

const QR_SIZE = 168;
const COPIED_MS = 2000;

/** The QR code of an otpauth address: black on white, error correction level L. */
function QrCode({ text }: { text: string }) {
  const [image, setImage] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    void QRCode.toDataURL(text, {
      errorCorrectionLevel: 'L',
      width: QR_SIZE,
      margin: 2,
      color: { dark: '#000000', light: '#ffffff' },
    }).then((url) => {
      if (current) setImage(url);
    });
    return () => {
      current = false;
    };
  }, [text]);
  return (
    <div className="qr-code" style={{ width: QR_SIZE, height: QR_SIZE }}>
      {image && <img src={image} width={QR_SIZE} height={QR_SIZE} alt="QR code for your authenticator app" />}
    </div>
  );
}

/** "Two-factor authentication": turning it on (with the QR code and backup codes) and off. */
export function TwoFactorSection({ enabled }: { enabled: boolean }) {
  const { refresh } = useSession();
  const { run } = useAction();
  const [mode, setModeState] = useState<Mode>('idle');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [setup, setSetup] = useState<TwoFactorSetup | null>(null);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState<true | null>(null);
  const [copied, setCopied] = useState(false);

  /** Every change of state starts with an empty password and no error. */
  const setMode = (next: Mode) => {
    setModeState(next);
    setPassword('');
    setError(null);
  };

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => {
      setCopied(false);
    }, COPIED_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [copied]);

  const start = async (event: SubmitEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      const started = await startTwoFactor(password);
      setSetup(started);
      setCode('');
      setMode('setup');
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(null);
    }
  };

  const verify = async (event: SubmitEvent) => {
    event.preventDefault();
    const result = await run(
      async () => {
        await confirmTwoFactor(code.trim());
        await refresh();
      },
      'Two-factor enabled',
      { busy: busyAs(setBusy, true) },
    );
    if (!result.ok) return;
    setCode('');
    setMode('codes');
  };

  const turnOff = async (event: SubmitEvent) => {
    event.preventDefault();
    const result = await run(
      async () => {
        await turnOffTwoFactor(password);
        await refresh();
      },
      'Two-factor disabled',
      { busy: busyAs(setBusy, true) },
    );
    if (!result.ok) return;
    setMode('idle');
  };

  const cancel = (
    <Button
      kind="secondary"
      disabled={busy !== null}
      onClick={() => {
        setMode('idle');
      }}
    >
      Cancel
    </Button>
  );

  const passwordForm = (label: string, submitLabel: string, busyLabel: string, onSubmit: (event: SubmitEvent) => Promise<void>, danger: boolean) => (
    <form className="profile-form" onSubmit={(event) => void onSubmit(event)}>
      <Field label={label} error={error}>
        {(id) => (
          <PasswordInput
            id={id}
            label={label}
            autoComplete="current-password"
            autoFocus
            required
            value={password}
            disabled={busy !== null}
            aria-invalid={error ? true : undefined}
            aria-describedby={error ? `${id}-error` : undefined}
            onChange={(event) => {
              setPassword(event.target.value);
            }}
          />
        )}
      </Field>
      <div className="profile-actions">
        {cancel}
        <Button kind={danger ? 'danger' : 'primary'} type="submit" disabled={busy !== null || password === ''}>
          {busy ? busyLabel : submitLabel}
        </Button>
      </div>
    </form>
  );

  const manualKey = setup ? manualKeyOf(setup.totpURI) : null;

  return (
    <section className="profile-section" aria-labelledby="profile-2fa-title">
      <div className="profile-section-head">
        <div>
          <h2 className="profile-section-title" id="profile-2fa-title">
            Two-factor authentication
          </h2>
          <p className="muted profile-section-line">Require a code from your authenticator app when you sign in.</p>
        </div>
        {mode === 'idle' && enabled && <span className="profile-badge" data-tone="positive">On</span>}
      </div>

      {mode === 'idle' && (
        <div className="profile-actions profile-actions-start">
          <Button
            kind="secondary"
            onClick={() => {
              setMode(enabled ? 'disable' : 'enable');
            }}
          >
            {enabled ? 'Turn off 2FA…' : 'Turn on 2FA…'}
          </Button>
        </div>
      )}

      {mode === 'enable' && passwordForm('Confirm your password to get started', 'Turn on 2FA', 'Starting…', start, false)}
      {mode === 'disable' && passwordForm('Confirm your password to turn it off', 'Turn off 2FA', 'Turning off…', turnOff, true)}

      {mode === 'setup' && setup && (
        <form className="profile-form two-factor-setup" onSubmit={(event) => void verify(event)}>
          <p>Scan this QR code with your authenticator app, then enter the 6-digit code it shows to finish.</p>
          <div className="two-factor-scan">
            <QrCode text={setup.totpURI} />
            {manualKey && (
              <div className="two-factor-key">
                <p className="muted">Can't scan? Enter this key manually:</p>
                <code className="two-factor-secret" data-testid="totp-secret">
                  {manualKey}
                </code>
              </div>
            )}
          </div>
          <Field label="Verification code">
            <input
              className="input two-factor-code"
              inputMode="numeric"
              autoComplete="one-time-code"
              placeholder="123456"
              maxLength={6}
              pattern="[0-9]{6}"
              required
              value={code}
              disabled={busy !== null}
              onChange={(event) => {
                setCode(event.target.value);
              }}
            />
          </Field>
          <div className="profile-actions">
            {cancel}
            <Button kind="primary" type="submit" disabled={busy !== null || code.trim() === ''}>
              {busy ? 'Verifying…' : 'Verify and turn on'}
            </Button>
          </div>
        </form>
      )}

      {mode === 'codes' && setup && (
        <div className="two-factor-codes">
          <p>
            Save these backup codes somewhere safe. Each one signs you in once if you lose access to your authenticator
            app. They are shown only this once.
          </p>
          <ul className="backup-codes" aria-label="Backup codes">
            {setup.backupCodes.map((backup) => (
              <li key={backup} className="num">
                {backup}
              </li>
            ))}
          </ul>
          <div className="profile-actions">
            <Button
              kind="secondary"
              onClick={() => {
                void navigator.clipboard.writeText(setup.backupCodes.join('\n')).then(() => {
                  setCopied(true);
                });
              }}
            >
              {copied ? 'Copied' : 'Copy codes'}
            </Button>
            <Button
              kind="primary"
              onClick={() => {
                setSetup(null);
                setMode('idle');
              }}
            >
              Done
            </Button>
          </div>
        </div>
      )}
    </section>
  );
}
