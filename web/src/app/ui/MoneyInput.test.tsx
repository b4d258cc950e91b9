import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Field } from './Field';
import { MoneyInput } from './MoneyInput';

function renderMoney(initial = '', placeholder?: string) {
  const onChange = vi.fn();
  function Harness() {
    const [value, setValue] = useState(initial);
    return (
      <Field label="Amount">
        <MoneyInput
          value={value}
          placeholder={placeholder}
          onChange={(text) => {
            onChange(text);
            setValue(text);
          }}
        />
      </Field>
    );
  }
  render(<Harness />);
  return { onChange, input: screen.getByLabelText<HTMLInputElement>('Amount') };
}

describe('MoneyInput', () => {
  it('is a decimal text field with a dollar sign and no autocompletion', () => {
    const { input } = renderMoney();
    expect(input).toHaveAttribute('inputmode', 'decimal');
    expect(input).toHaveAttribute('autocomplete', 'off');
    expect(input).toHaveAttribute('placeholder', '10,000');
    expect(input.closest('.money-input')).toHaveTextContent('$');
  });

  it('takes another placeholder', () => {
    expect(renderMoney('', '250').input).toHaveAttribute('placeholder', '250');
  });

  it.each([
    ['0012.345', '12.34'],
    ['.5', '0.5'],
    ['1234567', '1,234,567'],
    ['12a.3', '12.3'],
  ])('typing %s leaves %s, and the caller receives it', async (keys, text) => {
    const { input, onChange } = renderMoney();
    await userEvent.type(input, keys);
    expect(input).toHaveValue(text);
    expect(input.selectionStart).toBe(text.length);
    expect(onChange).toHaveBeenLastCalledWith(text);
  });

  it.each([
    // caret position before the key → text and caret after
    ['1,234', 3, '9', '12,934', 4],
    ['1,234', 1, '5', '15,234', 2],
    ['1,234', 0, '{Backspace}', '1,234', 0],
    ['12,345', 2, '{Backspace}', '1,345', 1],
    // deleting a comma only moves the caret over it
    ['12,345', 3, '{Backspace}', '12,345', 2],
    ['1,234', 2, '{Delete}', '134', 1],
  ])('editing %s at %d with %s gives %s, caret at %d', async (start, at, key, text, caret) => {
    const { input } = renderMoney(start);
    await userEvent.type(input, key, { initialSelectionStart: at, initialSelectionEnd: at });
    expect(input).toHaveValue(text);
    expect(input.selectionStart).toBe(caret);
  });
});
