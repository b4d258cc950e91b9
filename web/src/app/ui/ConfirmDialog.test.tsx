import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ConfirmDialog, type ConfirmDialogProps } from './ConfirmDialog';

function renderDialog(props: Partial<ConfirmDialogProps> = {}) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  const result = render(
    <ConfirmDialog
      title="Delete “Groceries”?"
      body="Transactions in it become uncategorized."
      confirmLabel="Delete category"
      onConfirm={onConfirm}
      onCancel={onCancel}
      {...props}
    />,
  );
  const confirm = screen.getByRole('button', { name: 'Delete category' });
  return { ...result, onConfirm, onCancel, confirm };
}

describe('ConfirmDialog', () => {
  it('opens modal, named by its title, with the focus on Cancel', () => {
    const { confirm } = renderDialog();
    const dialog = screen.getByRole('dialog', { name: 'Delete “Groceries”?' });
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(dialog).toHaveAccessibleDescription('Transactions in it become uncategorized.');
    expect(screen.getByRole('button', { name: 'Cancel' })).toHaveFocus();
    expect(confirm).toHaveAttribute('data-kind', 'danger');
    expect(confirm).toBeEnabled();
  });

  it('cancels with Escape, the Cancel button and the backdrop, not with a click inside', async () => {
    const user = userEvent.setup();
    const { onCancel, onConfirm, container } = renderDialog();
    await user.keyboard('{Escape}');
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(container.querySelector('.dialog-backdrop') as Element);
    expect(onCancel).toHaveBeenCalledTimes(3);
    await user.click(screen.getByText('Transactions in it become uncategorized.'));
    expect(onCancel).toHaveBeenCalledTimes(3);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('enables the confirm button only when the typed text, trimmed, matches exactly', async () => {
    const user = userEvent.setup();
    const { confirm, onConfirm } = renderDialog({ confirmText: 'Groceries' });
    const input = screen.getByLabelText('Type Groceries to confirm');
    expect(confirm).toBeDisabled();
    for (const [typed, enabled] of [
      ['Grocerie', false],
      ['groceries', false],
      ['Groceries!', false],
      ['  Groceries  ', true],
      ['Groceries', true],
    ] as const) {
      await user.clear(input);
      await user.type(input, typed);
      expect(confirm.hasAttribute('disabled'), typed).toBe(!enabled);
    }
    await user.click(confirm);
    expect(onConfirm).toHaveBeenCalledOnce();
  });

  it('disables the confirm button while busy', () => {
    const { confirm, rerender, onConfirm, onCancel } = renderDialog({ busy: true });
    expect(confirm).toBeDisabled();
    rerender(
      <ConfirmDialog
        title="Delete “Groceries”?"
        body="Transactions in it become uncategorized."
        confirmLabel="Delete category"
        onConfirm={onConfirm}
        onCancel={onCancel}
      />,
    );
    expect(confirm).toBeEnabled();
  });

  it('keeps the focus inside while open and gives it back when closed', async () => {
    const user = userEvent.setup();
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button
            type="button"
            onClick={() => {
              setOpen(true);
            }}
          >
            Delete
          </button>
          {open && (
            <ConfirmDialog
              title="Delete?"
              body="This cannot be undone."
              confirmLabel="Delete for good"
              confirmText="DELETE"
              onConfirm={() => undefined}
              onCancel={() => {
                setOpen(false);
              }}
            />
          )}
        </>
      );
    }
    render(<Page />);
    const opener = screen.getByRole('button', { name: 'Delete' });
    await user.click(opener);
    const input = screen.getByLabelText('Type DELETE to confirm');
    const cancel = screen.getByRole('button', { name: 'Cancel' });
    expect(cancel).toHaveFocus();

    // The confirm button is disabled, so Cancel is the last stop and Tab wraps to the input.
    await user.tab();
    expect(input).toHaveFocus();
    await user.tab({ shift: true });
    expect(cancel).toHaveFocus();
    await user.type(input, 'DELETE');
    await user.tab();
    await user.tab();
    expect(screen.getByRole('button', { name: 'Delete for good' })).toHaveFocus();
    await user.tab();
    expect(input).toHaveFocus();

    // Focus moved behind the dialog comes back to Cancel.
    opener.focus();
    expect(cancel).toHaveFocus();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(opener).toHaveFocus();
  });
});
