import type { ButtonHTMLAttributes, Ref } from 'react';

/**
 * The button kinds of the client. `primary` and `danger` are found by the read-only rule through
 * `data-kind`.
 */
export type ButtonKind = 'primary' | 'danger' | 'secondary' | 'quiet';

type NativeButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & {
  ref?: Ref<HTMLButtonElement>;
};

export interface ButtonProps extends NativeButtonProps {
  kind?: ButtonKind;
}

/** A button of one kind; `type` defaults to "button". */
export function Button({ kind = 'secondary', className, type = 'button', ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      data-kind={kind}
      className={className ? `button ${className}` : 'button'}
      {...rest}
    />
  );
}

/** A plain link-style text button. */
export function TextButton({ className, type = 'button', ...rest }: NativeButtonProps) {
  return (
    <button
      type={type}
      className={className ? `text-button ${className}` : 'text-button'}
      {...rest}
    />
  );
}
