import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { AddAccountMenu, type AddAccountMenuProps } from './AccountsHeader';

function renderMenu(props: Partial<AddAccountMenuProps> = {}) {
  const onConnect = vi.fn();
  const onAddManually = vi.fn();
  render(
    <>
      <AddAccountMenu
        connecting={false}
        connectDisabled={false}
        linkUnavailable={false}
        onConnect={onConnect}
        onAddManually={onAddManually}
        {...props}
      />
      <button type="button">Elsewhere</button>
    </>,
  );
  const button = screen.getByRole('button', { name: 'Add account' });
  const item = (name: string) => screen.getByRole('menuitem', { name });
  return { button, item, onConnect, onAddManually };
}

describe('the "Add account" menu', () => {
  it('opens from the closed button with Down on the first item and with Up on the last', async () => {
    const { button, item } = renderMenu();
    button.focus();
    await userEvent.keyboard('{ArrowDown}');
    expect(button).toHaveAttribute('aria-expanded', 'true');
    expect(item('Connect with Plaid')).toHaveFocus();

    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(button).toHaveFocus();

    await userEvent.keyboard('{ArrowUp}');
    expect(item('Add manually')).toHaveFocus();
  });

  it('moves with wrap-around, jumps with Home and End, and closes to the button on Tab', async () => {
    const { button, item } = renderMenu();
    button.focus();
    await userEvent.keyboard('{ArrowDown}{ArrowDown}');
    expect(item('Add manually')).toHaveFocus();
    await userEvent.keyboard('{ArrowDown}');
    expect(item('Connect with Plaid')).toHaveFocus();
    await userEvent.keyboard('{ArrowUp}');
    expect(item('Add manually')).toHaveFocus();
    await userEvent.keyboard('{Home}');
    expect(item('Connect with Plaid')).toHaveFocus();
    await userEvent.keyboard('{End}');
    expect(item('Add manually')).toHaveFocus();

    await userEvent.keyboard('{Tab}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(button).toHaveFocus();
  });

  it('skips a disabled "Connect with Plaid", which says why when Plaid is unavailable', async () => {
    const { button, item, onConnect } = renderMenu({
      connectDisabled: true,
      linkUnavailable: true,
    });
    button.focus();
    await userEvent.keyboard('{ArrowDown}');
    const connect = item('Connect with Plaid');
    expect(connect).toBeDisabled();
    expect(connect).toHaveAccessibleDescription(
      'Plaid is unavailable. You can still add manually.',
    );
    expect(item('Add manually')).toHaveFocus();
    await userEvent.keyboard('{ArrowDown}');
    expect(item('Add manually')).toHaveFocus();
    await userEvent.click(connect);
    expect(onConnect).not.toHaveBeenCalled();
  });

  it('choosing an item closes the menu and focuses the button before the action runs', async () => {
    const { button, item, onAddManually } = renderMenu();
    onAddManually.mockImplementation(() => {
      expect(screen.queryByRole('menu')).toBeNull();
      expect(button).toHaveFocus();
    });
    await userEvent.click(button);
    expect(item('Connect with Plaid')).toHaveFocus();
    await userEvent.click(item('Add manually'));
    expect(onAddManually).toHaveBeenCalledOnce();
  });

  it('closes on a pointer press outside and when the focus leaves it', async () => {
    const { button } = renderMenu();
    await userEvent.click(button);
    await userEvent.click(screen.getByRole('button', { name: 'Elsewhere' }));
    expect(screen.queryByRole('menu')).toBeNull();

    await userEvent.click(button);
    expect(screen.getByRole('menu')).toBeVisible();
    act(() => {
      screen.getByRole('button', { name: 'Elsewhere' }).focus();
    });
    expect(screen.queryByRole('menu')).toBeNull();

    // Pressing the button again closes an open menu.
    await userEvent.click(button);
    await userEvent.click(button);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
