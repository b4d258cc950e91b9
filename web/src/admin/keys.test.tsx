import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useRef, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { stepSelection, useListKeys } from './keys';

describe('stepping through rows', () => {
  const ids = ['a', 'b', 'c'];
  it.each([
    [null, 1, 'a'],
    [null, -1, 'a'],
    ['a', -1, 'a'],
    ['a', 1, 'b'],
    ['c', 1, 'c'],
    ['gone', 1, 'a'],
  ] as const)('from %s by %d selects %s', (selected, step, next) => {
    expect(stepSelection(ids, selected, step)).toBe(next);
  });
  it('keeps no selection without rows', () => {
    expect(stepSelection([], null, 1)).toBeNull();
  });
});

function List() {
  const [selected, setSelected] = useState<string | null>(null);
  const [closed, setClosed] = useState(0);
  const search = useRef<HTMLInputElement>(null);
  useListKeys({
    search: () => search.current,
    rows: { ids: ['a', 'b'], selected, select: setSelected },
    escape: () => {
      setClosed((n) => n + 1);
    },
  });
  return (
    <div>
      <input ref={search} aria-label="Search" />
      <p>selected {selected ?? 'none'}</p>
      <p>closed {closed}</p>
      <div role="combobox" aria-controls="x" aria-expanded="false" tabIndex={0}>
        pick
      </div>
    </div>
  );
}

describe('list keys', () => {
  it('j selects the first row, k on the first stays, "/" focuses the search', async () => {
    const user = userEvent.setup();
    render(<List />);
    await user.keyboard('j');
    expect(screen.getByText('selected a')).toBeInTheDocument();
    await user.keyboard('k');
    expect(screen.getByText('selected a')).toBeInTheDocument();
    await user.keyboard('jj');
    expect(screen.getByText('selected b')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.getByText('closed 1')).toBeInTheDocument();
    await user.keyboard('/');
    expect(screen.getByRole('textbox', { name: 'Search' })).toHaveFocus();
    expect(screen.getByRole('textbox', { name: 'Search' })).toHaveValue('');
  });

  it('leaves keys typed in a field, a combobox, with a modifier or under a modal alone', async () => {
    const user = userEvent.setup();
    render(<List />);
    await user.click(screen.getByRole('textbox', { name: 'Search' }));
    await user.keyboard('jk{Escape}');
    expect(screen.getByRole('textbox', { name: 'Search' })).toHaveValue('jk');
    expect(screen.getByText('selected none')).toBeInTheDocument();
    expect(screen.getByText('closed 0')).toBeInTheDocument();

    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'j' });
    fireEvent.keyDown(document.body, { key: 'j', ctrlKey: true });
    const modal = document.createElement('div');
    modal.setAttribute('aria-modal', 'true');
    document.body.append(modal);
    fireEvent.keyDown(document.body, { key: 'j' });
    modal.remove();
    expect(screen.getByText('selected none')).toBeInTheDocument();
    fireEvent.keyDown(document.body, { key: 'j' });
    expect(screen.getByText('selected a')).toBeInTheDocument();
  });
});
