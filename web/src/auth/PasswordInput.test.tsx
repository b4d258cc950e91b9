import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { Field } from '../app/ui/Field';
import { PasswordInput } from './PasswordInput';

describe('PasswordInput', () => {
  it.each<[string, string | undefined, string, string, boolean]>([
    ['without a label', undefined, 'Show password', 'Hide password', false],
    ['with an empty label', '', 'Show password', 'Hide password', false],
    ['with a label', 'New password', 'Show New password', 'Hide New password', true],
  ])('%s names its toggle "%s" / "%s"', async (_, label, show, hide, tied) => {
    const user = userEvent.setup();
    render(
      <Field label="Password">
        <PasswordInput label={label} defaultValue="s3cret-words" />
      </Field>,
    );
    const input = screen.getByLabelText('Password');
    expect(input).toHaveAttribute('type', 'password');

    await user.click(screen.getByRole('button', { name: show }));
    expect(input).toHaveAttribute('type', 'text');
    expect(input).toHaveValue('s3cret-words');
    await user.click(screen.getByRole('button', { name: hide }));
    expect(input).toHaveAttribute('type', 'password');

    // Only a labelled toggle is reachable with Tab and tied to its field.
    const toggle = screen.getByRole('button', { name: show });
    input.focus();
    await user.tab();
    expect(toggle === document.activeElement).toBe(tied);
    if (tied) expect(toggle).toHaveAttribute('aria-controls', input.id);
    else expect(toggle).not.toHaveAttribute('aria-controls');
  });
});
