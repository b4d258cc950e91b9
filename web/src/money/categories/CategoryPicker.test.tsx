import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CategoryPicker, type CategoryPickerProps } from './CategoryPicker';

afterEach(() => {
  document.querySelectorAll('[data-anchor]').forEach((anchor) => {
    anchor.remove();
  });
});

function renderPicker(props: Partial<CategoryPickerProps> = {}) {
  const anchor = document.createElement('button');
  anchor.textContent = 'Change category';
  anchor.dataset.anchor = '';
  document.body.append(anchor);
  const onChoose = vi.fn();
  const onCancel = vi.fn();
  const view = render(
    <CategoryPicker
      anchor={anchor}
      current="FOOD_AND_DRINK"
      categories={['ENTERTAINMENT', 'FOOD_AND_DRINK', 'Pets']}
      confirmLabel="Set"
      saving={false}
      onChoose={onChoose}
      onCancel={onCancel}
      {...props}
    />,
  );
  return { anchor, onChoose, onCancel, view };
}

describe('the category picker', () => {
  it('starts on the current category, moves with the arrows, and passes on chosen and typed names', async () => {
    const user = userEvent.setup();
    const { onChoose } = renderPicker();
    const current = screen.getByRole('button', { name: 'Food and drink' });
    expect(current).toHaveFocus();
    expect(current).toHaveAttribute('aria-current', 'true');

    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('button', { name: 'Pets' })).toHaveFocus();
    await user.keyboard('{Home}{Enter}');
    expect(onChoose).toHaveBeenLastCalledWith('ENTERTAINMENT');

    const input = screen.getByRole('textbox', { name: 'New category' });
    await user.click(input);
    await user.keyboard('   {Enter}');
    expect(screen.getByRole('button', { name: 'Set' })).toBeDisabled();
    await user.type(input, 'Garden  {Enter}');
    expect(onChoose).toHaveBeenLastCalledWith('Garden');
    expect(onChoose).toHaveBeenCalledTimes(2);
  });

  it('does nothing while saving, shows the error, and cancels on Escape and presses outside', async () => {
    const user = userEvent.setup();
    const { anchor, onChoose, onCancel, view } = renderPicker({ saving: true, error: 'Nope' });
    expect(screen.getByRole('alert')).toHaveTextContent('Nope');
    for (const name of ['Entertainment', 'Food and drink', 'Pets', 'Saving…']) {
      expect(screen.getByRole('button', { name })).toBeDisabled();
    }
    await user.type(screen.getByRole('textbox', { name: 'New category' }), 'Garden{Enter}');
    expect(onChoose).not.toHaveBeenCalled();

    await user.click(screen.getByRole('dialog'));
    expect(onCancel).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(onCancel).toHaveBeenCalledTimes(1);
    await user.click(document.body);
    expect(onCancel).toHaveBeenCalledTimes(2);

    // Closing hands the focus back to the control that opened it.
    view.unmount();
    expect(anchor).toHaveFocus();
  });
});
