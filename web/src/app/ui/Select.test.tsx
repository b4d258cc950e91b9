import { act, cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Select, type SelectOption } from './Select';

const options: SelectOption[] = [
  { value: 'all', label: 'All accounts' },
  { value: 'chk', label: 'Checking', group: 'Bank A' },
  { value: 'sav', label: 'Savings', group: 'Bank A' },
  { value: 'card', label: 'Credit card', group: 'Bank B' },
  { value: 'cash', label: 'Cash' },
];

function renderSelect(initial: string | null = 'sav', list = options) {
  const onChange = vi.fn();
  function Harness() {
    const [value, setValue] = useState(initial);
    return (
      <>
        <Select
          value={value}
          options={list}
          label="Account"
          onChange={(next) => {
            onChange(next);
            setValue(next);
          }}
        />
        <button type="button">Elsewhere</button>
      </>
    );
  }
  render(<Harness />);
  const button = screen.getByRole('combobox', { name: 'Account' });
  return { onChange, button, user: userEvent.setup() };
}

/** The label of the highlighted option, or null when the list is closed. */
function highlighted(button: HTMLElement): string | null {
  const id = button.getAttribute('aria-activedescendant');
  return id ? (document.getElementById(id)?.textContent ?? '') : null;
}

describe('Select', () => {
  it('shows the chosen option, or the first when none matches', () => {
    expect(renderSelect('card').button).toHaveTextContent('Credit card');
    cleanup();
    expect(renderSelect('gone').button).toHaveTextContent('All accounts');
  });

  it.each(['{Enter}', ' ', '{ArrowDown}'])('opens with %s on the selected option', async (key) => {
    const { button, user, onChange } = renderSelect();
    button.focus();
    await user.keyboard(key);
    expect(screen.getByRole('listbox', { name: 'Account' })).toBeInTheDocument();
    expect(button).toHaveAttribute('aria-expanded', 'true');
    expect(highlighted(button)).toBe('Savings');
    expect(button).toHaveFocus();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('moves the highlight without wrapping, and jumps with Home and End', async () => {
    const { button, user } = renderSelect('all');
    button.focus();
    await user.keyboard('{ArrowDown}');
    const steps: [string, string][] = [
      ['{ArrowUp}', 'All accounts'],
      ['{ArrowDown}', 'Checking'],
      ['{ArrowDown}', 'Savings'],
      ['{End}', 'Cash'],
      ['{ArrowDown}', 'Cash'],
      ['{ArrowUp}', 'Credit card'],
      ['{Home}', 'All accounts'],
    ];
    for (const [key, label] of steps) {
      await user.keyboard(key);
      expect(highlighted(button), key).toBe(label);
    }
  });

  it.each(['{Enter}', ' '])('picks the highlighted option with %s', async (key) => {
    const { button, user, onChange } = renderSelect();
    button.focus();
    await user.keyboard(`{Enter}{ArrowDown}${key}`);
    expect(onChange).toHaveBeenCalledExactlyOnceWith('card');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(button).toHaveTextContent('Credit card');
    expect(button).toHaveFocus();
  });

  it.each(['{Escape}', '{Tab}'])('closes with %s without picking', async (key) => {
    const { button, user, onChange } = renderSelect();
    button.focus();
    await user.keyboard(`{Enter}{ArrowDown}${key}`);
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(button).toHaveAttribute('aria-expanded', 'false');
    expect(onChange).not.toHaveBeenCalled();
    expect(button).toHaveTextContent('Savings');
  });

  it('follows the mouse: hover highlights, a click picks', async () => {
    const { button, user, onChange } = renderSelect();
    await user.click(button);
    await user.hover(screen.getByRole('option', { name: 'Cash' }));
    expect(highlighted(button)).toBe('Cash');
    await user.click(screen.getByRole('option', { name: 'Checking' }));
    expect(onChange).toHaveBeenCalledExactlyOnceWith('chk');
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('closes without picking on a second press of the button or a press outside', async () => {
    const { button, user, onChange } = renderSelect();
    await user.click(button);
    await user.click(button);
    expect(screen.queryByRole('listbox')).toBeNull();
    await user.click(button);
    await user.click(screen.getByRole('button', { name: 'Elsewhere' }));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('shows consecutive options of a group under one heading, and checks the selected one', async () => {
    const { button, user } = renderSelect();
    await user.click(button);
    const listbox = screen.getByRole('listbox');
    const groups = within(listbox).getAllByRole('group');
    expect(groups.map((g) => [g.textContent, within(g).getAllByRole('option').length])).toEqual([
      ['Bank ACheckingSavings', 2],
      ['Bank BCredit card', 1],
    ]);
    expect(screen.getByRole('group', { name: 'Bank A' })).toBeInTheDocument();
    // Options without a group sit directly in the list, without a heading.
    expect(
      within(listbox)
        .getAllByRole('option')
        .filter((o) => o.closest('[role="group"]') === null)
        .map((o) => o.textContent),
    ).toEqual(['All accounts', 'Cash']);
    const selected = screen.getByRole('option', { selected: true });
    expect(selected).toHaveTextContent('Savings');
    expect(selected.querySelector('svg')).not.toBeNull();
    expect(screen.getByRole('option', { name: 'Cash' }).querySelector('svg')).toBeNull();
  });

  it('scrolls the highlighted option into view', async () => {
    // A list 90 px tall showing 30 px options.
    const many = Array.from({ length: 10 }, (_, i) => ({
      value: String(i),
      label: `Option ${String(i)}`,
    }));
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      const list = this.closest<HTMLElement>('[role="listbox"]');
      if (this.getAttribute('role') !== 'option' || !list) return new DOMRect(0, 0, 200, 90);
      const index = [...list.querySelectorAll('[role="option"]')].indexOf(this);
      return new DOMRect(0, index * 30 - list.scrollTop, 200, 30);
    });
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(30);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(90);

    const { button, user } = renderSelect('0', many);
    await user.click(button);
    const list = screen.getByRole('listbox');
    expect(list.scrollTop).toBe(0);
    await user.keyboard('{End}');
    expect(list.scrollTop).toBe(300 - 90);
    await user.keyboard('{ArrowUp}{ArrowUp}');
    expect(list.scrollTop).toBe(300 - 90);
    await user.keyboard('{ArrowUp}{ArrowUp}{ArrowUp}');
    expect(list.scrollTop).toBe(4 * 30);
    act(() => {
      list.scrollTop = 0;
    });
    await user.keyboard('{Home}');
    expect(list.scrollTop).toBe(0);
  });

  it('cannot be opened while disabled', async () => {
    const user = userEvent.setup();
    render(
      <Select value="chk" options={options} label="Account" onChange={() => undefined} disabled />,
    );
    await user.click(screen.getByRole('combobox', { name: 'Account' }));
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});
