import type { InputHTMLAttributes } from 'react';

interface DateInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'type'
> {
  /** "YYYY-MM-DD", or "" for no date. */
  value: string;
  onChange: (day: string) => void;
}

/**
 * The debt editor's date field: the browser's own date input for now, in one place so that the
 * shared date field with its calendar can take its place.
 */
export function DateInput({ value, onChange, className, ...rest }: DateInputProps) {
  return (
    <input
      type="date"
      className={className ? `input ${className}` : 'input'}
      {...rest}
      value={value}
      onChange={(event) => {
        onChange(event.currentTarget.value);
      }}
    />
  );
}
