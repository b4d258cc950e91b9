import type { InputHTMLAttributes, Ref } from 'react';
import { reformatMoneyInput } from '../format/money';

export interface MoneyInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'type'
> {
  /** The formatted text, such as "1,234" or "12.50"; convert it with `parseMoney`. */
  value: string;
  onChange: (text: string) => void;
  ref?: Ref<HTMLInputElement>;
}

/**
 * The money field: "$" at its left, a decimal keyboard, and the text reformatted on every
 * keystroke with the caret kept after the same digit.
 */
export function MoneyInput({
  value,
  onChange,
  placeholder = '10,000',
  className,
  ...rest
}: MoneyInputProps) {
  return (
    <span className={className ? `money-input ${className}` : 'money-input'}>
      <span className="money-input-sign" aria-hidden="true">
        $
      </span>
      <input
        type="text"
        inputMode="decimal"
        autoComplete="off"
        spellCheck={false}
        placeholder={placeholder}
        {...rest}
        value={value}
        onChange={(event) => {
          const input = event.currentTarget;
          const next = reformatMoneyInput(input.value, input.selectionStart ?? input.value.length);
          // Written here so that the re-render finds the text already in place and leaves the
          // caret alone.
          if (input.value !== next.text) input.value = next.text;
          input.setSelectionRange(next.caret, next.caret);
          onChange(next.text);
        }}
      />
    </span>
  );
}
