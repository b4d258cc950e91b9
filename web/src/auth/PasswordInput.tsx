import { Eye, EyeOff } from 'lucide-react';
import { useId, useState, type InputHTMLAttributes, type Ref } from 'react';
import './auth.css';

export interface PasswordInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'type'> {
  /**
   * The field's label. With it the toggle is named after it, reachable with Tab and tied to the
   * field; without it the toggle reads "Show password" and stays out of the tab order.
   */
  label?: string;
  ref?: Ref<HTMLInputElement>;
}

/** A password field with a button that shows or hides the typed text. */
export function PasswordInput({ label, id, className, ...rest }: PasswordInputProps) {
  const generated = useId();
  const inputId = id ?? generated;
  const [shown, setShown] = useState(false);
  const named = label !== undefined && label.trim() !== '';
  const toggleName = `${shown ? 'Hide' : 'Show'} ${named ? label : 'password'}`;
  return (
    <span className={className ? `password-input ${className}` : 'password-input'}>
      <input {...rest} id={inputId} type={shown ? 'text' : 'password'} className="input" />
      <button
        type="button"
        className="password-toggle"
        aria-label={toggleName}
        title={toggleName}
        {...(named ? { 'aria-controls': inputId } : { tabIndex: -1 })}
        onClick={() => {
          setShown((value) => !value);
        }}
      >
        {shown ? <EyeOff aria-hidden /> : <Eye aria-hidden />}
      </button>
    </span>
  );
}
