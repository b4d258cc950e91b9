import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { DateField } from './DateField';
import { DirectionToggle } from './DirectionToggle';

function Form({ initial }: { initial: string }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <label htmlFor="when">When</label>
      <DateField id="when" value={value} onChange={setValue} />
      <button type="button">Elsewhere</button>
    </>
  );
}

describe('the date field', () => {
  it('writes a typed date in its canonical form on leaving, and keeps what is not a date', async () => {
    render(<Form initial="" />);
    const input = screen.getByLabelText('When');
    await userEvent.type(input, '3/4/2024');
    await userEvent.tab();
    expect(input).toHaveValue('2024-03-04');
    await userEvent.clear(input);
    await userEvent.type(input, '2023-02-29');
    await userEvent.tab();
    expect(input).toHaveValue('2023-02-29');
  });

  it("opens on the field's month, picks a day, clears, and closes on Escape", async () => {
    render(<Form initial="2024-02-10" />);
    await userEvent.click(screen.getByRole('button', { name: 'Open the calendar' }));
    const calendar = screen.getByRole('dialog', { name: 'Calendar' });
    expect(calendar).toHaveTextContent('February 2024');
    expect(within(calendar).getByRole('button', { name: '2024-02-10' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    expect(within(calendar).getByRole('button', { name: '2024-02-10' })).toHaveFocus();
    await userEvent.click(within(calendar).getByRole('button', { name: 'Previous month' }));
    expect(calendar).toHaveTextContent('January 2024');
    await userEvent.click(within(calendar).getByRole('button', { name: '2024-01-31' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByLabelText('When')).toHaveValue('2024-01-31');

    // Opening again starts from the field's date.
    await userEvent.click(screen.getByRole('button', { name: 'Open the calendar' }));
    expect(screen.getByRole('dialog', { name: 'Calendar' })).toHaveTextContent('January 2024');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: 'Open the calendar' })).toHaveFocus();

    await userEvent.click(screen.getByRole('button', { name: 'Open the calendar' }));
    await userEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(screen.getByLabelText('When')).toHaveValue('');

    await userEvent.click(screen.getByRole('button', { name: 'Open the calendar' }));
    await userEvent.click(screen.getByRole('button', { name: 'Elsewhere' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('the direction toggle', () => {
  it('names the directions of an asset and of a debt', async () => {
    function Toggle({ debt }: { debt: boolean }) {
      const [value, setValue] = useState<'OUT' | 'IN'>('OUT');
      return <DirectionToggle debt={debt} value={value} onChange={setValue} />;
    }
    const { unmount } = render(<Toggle debt={false} />);
    expect(screen.getByRole('button', { name: 'Money out' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    await userEvent.click(screen.getByRole('button', { name: 'Money in' }));
    expect(screen.getByRole('button', { name: 'Money in' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    expect(screen.getByRole('button', { name: 'Money out' })).toHaveAttribute(
      'aria-pressed',
      'false',
    );
    unmount();
    render(<Toggle debt />);
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual([
      'Charge',
      'Payment',
    ]);
  });
});
