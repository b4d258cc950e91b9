import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ReadOnlyArea } from './ReadOnlyArea';
import { Button } from './ui/Button';
import { ConfirmDialog } from './ui/ConfirmDialog';

/** A small screen: buttons of every kind, write controls, a writable block and a dialog. */
function Screen({ active, saveBusy = false }: { active: boolean; saveBusy?: boolean }) {
  const [asking, setAsking] = useState(false);
  return (
    <ReadOnlyArea active={active}>
      <Button kind="primary" disabled={saveBusy}>
        Save
      </Button>
      <Button kind="danger" disabled>
        Delete all
      </Button>
      <Button kind="secondary">Export</Button>
      <Button kind="quiet">Details</Button>
      <div data-writes="" data-testid="limit-editor">
        <input aria-label="Limit" />
      </div>
      <div data-writes="" inert data-testid="closed-editor" />
      <div data-writable="">
        <Button kind="primary">This month</Button>
        <div data-writes="" data-testid="writable-editor" />
      </div>
      <Button
        kind="secondary"
        onClick={() => {
          setAsking(true);
        }}
      >
        Remove…
      </Button>
      {asking && (
        <ConfirmDialog
          title="Remove it?"
          body="It goes away."
          confirmLabel="Remove"
          onConfirm={() => undefined}
          onCancel={() => {
            setAsking(false);
          }}
        />
      )}
    </ReadOnlyArea>
  );
}

const button = (name: string) => screen.getByRole('button', { name });
const area = () => screen.getByTestId('limit-editor').parentElement as HTMLElement;

describe('read-only area', () => {
  it('disables enabled primary and danger buttons and makes write controls inert', () => {
    render(<Screen active />);
    expect(area()).toHaveAttribute('data-readonly');
    expect(button('Save')).toBeDisabled();
    for (const name of ['Export', 'Details', 'This month', 'Remove…']) {
      expect(button(name)).toBeEnabled();
    }
    expect(screen.getByTestId('limit-editor')).toHaveAttribute('inert');
    expect(screen.getByTestId('writable-editor')).not.toHaveAttribute('inert');
  });

  it('covers a dialog opened later as soon as it is there', async () => {
    render(<Screen active />);
    await userEvent.click(button('Remove…'));
    await vi.waitFor(() => {
      expect(button('Remove')).toBeDisabled();
    });
    expect(button('Cancel')).toBeEnabled();
  });

  it('gives back exactly what it took when the reason goes away', async () => {
    const view = render(<Screen active={false} />);
    expect(area()).not.toHaveAttribute('data-readonly');
    expect(button('Save')).toBeEnabled();

    view.rerender(<Screen active />);
    await userEvent.click(button('Remove…'));
    await vi.waitFor(() => {
      expect(button('Remove')).toBeDisabled();
    });

    view.rerender(<Screen active={false} />);
    expect(area()).not.toHaveAttribute('data-readonly');
    expect(button('Save')).toBeEnabled();
    expect(button('Remove')).toBeEnabled();
    expect(screen.getByTestId('limit-editor')).not.toHaveAttribute('inert');
    // What the screen had disabled or made inert itself stays so.
    expect(button('Delete all')).toBeDisabled();
    expect(screen.getByTestId('closed-editor')).toHaveAttribute('inert');
  });

  it('leaves a button the screen disabled itself meanwhile to the screen', async () => {
    const view = render(<Screen active />);
    expect(button('Save')).toBeDisabled();
    // The screen disables Save itself (busy) while the rule holds.
    view.rerender(<Screen active saveBusy />);
    await vi.waitFor(() => undefined);
    view.rerender(<Screen active={false} saveBusy />);
    expect(button('Save')).toBeDisabled();

    // And a button the screen re-enables while the rule holds is taken again.
    view.rerender(<Screen active saveBusy={false} />);
    await vi.waitFor(() => {
      expect(button('Save')).toBeDisabled();
    });
    view.rerender(<Screen active={false} />);
    expect(button('Save')).toBeEnabled();
  });
});
