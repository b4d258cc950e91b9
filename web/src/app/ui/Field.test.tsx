import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Button } from './Button';
import { Field } from './Field';
import { Select } from './Select';

describe('Field', () => {
  it('binds its label to the control, whatever its kind', () => {
    render(
      <>
        <Field label="Name">
          <input type="text" />
        </Field>
        <Field label="Note">{(id) => <textarea id={id} />}</Field>
        <Field label="Own id" id="given">
          <input type="text" />
        </Field>
      </>,
    );
    expect(screen.getByLabelText('Name').tagName).toBe('INPUT');
    expect(screen.getByLabelText('Note').tagName).toBe('TEXTAREA');
    expect(screen.getByLabelText('Own id')).toHaveAttribute('id', 'given');
  });

  it('describes the control with its error', () => {
    render(
      <Field label="Amount" error="Enter an amount above zero.">
        <input type="text" />
      </Field>,
    );
    const input = screen.getByLabelText('Amount');
    expect(input).toHaveAccessibleDescription('Enter an amount above zero.');
    expect(input).toHaveAttribute('aria-invalid', 'true');
  });

  it('labels a select through its button', () => {
    render(
      <Field label="Account">
        <Select
          value="a"
          options={[{ value: 'a', label: 'Cash' }]}
          label="Account"
          onChange={() => undefined}
        />
      </Field>,
    );
    expect(screen.getByLabelText('Account', { selector: 'button' })).toHaveTextContent('Cash');
  });
});

describe('Button', () => {
  it.each([
    [undefined, 'secondary'],
    ['primary', 'primary'],
    ['danger', 'danger'],
    ['quiet', 'quiet'],
  ] as const)('of kind %s is marked %s and does not submit forms', (kind, marked) => {
    render(<Button kind={kind}>Save</Button>);
    const button = screen.getByRole('button', { name: 'Save' });
    expect(button).toHaveAttribute('data-kind', marked);
    expect(button).toHaveAttribute('type', 'button');
  });
});
