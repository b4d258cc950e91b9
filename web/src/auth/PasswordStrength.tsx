import { Check, Dot } from 'lucide-react';
import { Field } from '../app/ui/Field';
import { PasswordInput } from './PasswordInput';
import {
  MIN_PASSWORD_LENGTH,
  passwordChecklist,
  strengthLabel,
  strengthTone,
  visibleHint,
  type StrengthResult,
} from './strength';

/** Four bars and a label for the strength of a non-empty password; nothing until a result exists. */
export function StrengthMeter({ result }: { result: StrengthResult | null }) {
  if (result === null) return null;
  const tone = strengthTone(result.score);
  const hint = visibleHint(result);
  return (
    <div className="strength" data-testid="strength-meter">
      <div className="strength-row">
        <div className="strength-bars" aria-hidden>
          {[1, 2, 3, 4].map((bar) => (
            <span
              key={bar}
              className="strength-bar"
              {...(bar <= result.score ? { 'data-filled': '', 'data-tone': tone } : {})}
            />
          ))}
        </div>
        <span className="strength-label" data-tone={tone}>
          {strengthLabel(result.score)}
        </span>
      </div>
      {hint ? <p className="strength-hint">{hint}</p> : null}
    </div>
  );
}

/** The two password rules, each marked met or not. */
export function PasswordChecklist({
  password,
  result,
}: {
  password: string;
  result: StrengthResult | null;
}) {
  return (
    <ul className="checklist" aria-label="Password requirements">
      {passwordChecklist(password, result).map((row) => (
        <li key={row.text} data-met={row.met}>
          {row.met ? <Check aria-hidden /> : <Dot aria-hidden />}
          <span>{row.text}</span>
          <span className="visually-hidden">{row.met ? ' (met)' : ' (not met)'}</span>
        </li>
      ))}
    </ul>
  );
}

/**
 * A field for choosing a password: the password input, the strength meter and the checklist,
 * under one label.
 */
export function NewPasswordField({
  label,
  name,
  value,
  onChange,
  result,
}: {
  label: string;
  name: string;
  value: string;
  onChange: (value: string) => void;
  result: StrengthResult | null;
}) {
  return (
    <Field label={label}>
      {(id) => (
        <>
          <PasswordInput
            id={id}
            name={name}
            autoComplete="new-password"
            required
            minLength={MIN_PASSWORD_LENGTH}
            value={value}
            onChange={(event) => {
              onChange(event.target.value);
            }}
          />
          <StrengthMeter result={result} />
          <PasswordChecklist password={value} result={result} />
        </>
      )}
    </Field>
  );
}
