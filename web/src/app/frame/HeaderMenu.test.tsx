import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { HeaderMenu, MenuEntry, MenuGroup, MenuSeparator } from './HeaderMenu';

describe('menu headings', () => {
  it('name the group of entries under them, and the keys still reach every entry', async () => {
    const onSelect = vi.fn();
    render(
      <HeaderMenu label="Household menu" button="Home" buttonClassName="b">
        <MenuGroup heading={<span>Households</span>}>
          <MenuEntry checked onSelect={onSelect}>
            Home
          </MenuEntry>
        </MenuGroup>
        <MenuSeparator />
        <MenuEntry onSelect={onSelect}>Household settings</MenuEntry>
      </HeaderMenu>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Household menu' }));
    const menu = screen.getByRole('menu', { name: 'Household menu' });
    const group = within(menu).getByRole('group', { name: 'Households' });
    expect(within(group).getByRole('menuitemradio', { name: 'Home' })).toBeInTheDocument();
    expect(within(menu).queryByRole('presentation')).toBeNull();

    await userEvent.keyboard('{End}');
    expect(screen.getByRole('menuitem', { name: 'Household settings' })).toHaveFocus();
    await userEvent.keyboard('{Home}');
    expect(screen.getByRole('menuitemradio', { name: 'Home' })).toHaveFocus();
  });
});
