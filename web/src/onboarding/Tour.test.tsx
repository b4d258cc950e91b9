import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { playDemo } from './demo';
import Tour from './Tour';

function Path() {
  return <p data-testid="path">{useLocation().pathname}</p>;
}

/** The page's `fetch` as it stands (compared, never called). */
const currentFetch = (): unknown => Reflect.get(window, 'fetch');

function renderTour() {
  const onSampleMode = vi.fn();
  const onEnd = vi.fn();
  const realFetch = currentFetch();
  const view = render(
    <MemoryRouter initialEntries={['/budgets']}>
      <Routes>
        <Route
          path="*"
          element={
            <>
              <Tour onSampleMode={onSampleMode} onEnd={onEnd} />
              <Path />
            </>
          }
        />
      </Routes>
    </MemoryRouter>,
  );
  return { onSampleMode, onEnd, realFetch, view };
}

describe('the tour', () => {
  it('turns sample data on while shown, and off with the real fetch back when it goes', () => {
    const { onSampleMode, realFetch, view } = renderTour();
    expect(onSampleMode).toHaveBeenLastCalledWith(true);
    expect(currentFetch()).not.toBe(realFetch);
    view.unmount();
    expect(onSampleMode).toHaveBeenLastCalledWith(false);
    expect(currentFetch()).toBe(realFetch);
  });

  it('moves with Next and Back from the keyboard, to each step’s route, never before the first', async () => {
    const user = userEvent.setup();
    renderTour();
    const first = screen.getByRole('dialog', { name: 'Welcome to Fenmor' });
    expect(first).toHaveTextContent('1 of 14');
    expect(screen.getByTestId('path')).toHaveTextContent(/^\/$/);
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Next' })).toHaveFocus();
    expect(screen.getByRole('progressbar', { name: 'Tour progress' })).toHaveAttribute(
      'aria-valuenow',
      '1',
    );

    for (let n = 0; n < 4; n++) await user.keyboard('{Enter}');
    expect(screen.getByRole('dialog', { name: 'Connect your bank' })).toHaveTextContent('5 of 14');
    expect(screen.getByTestId('path')).toHaveTextContent('/accounts');

    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByRole('dialog', { name: 'Monthly insights' })).toBeInTheDocument();
    expect(screen.getByTestId('path')).toHaveTextContent(/^\/$/);
    // Tab stays inside the panel.
    await user.tab();
    await user.tab();
    await user.tab();
    expect(screen.getByRole('dialog')).toContainElement(document.activeElement as HTMLElement);
  });

  it('skips on the Escape of the user, not on one sent by a demonstration', async () => {
    const user = userEvent.setup();
    const { onEnd } = renderTour();
    await playDemo(
      { script: [], cleanup: [{ kind: 'escape', target: { selector: 'body' } }] },
      { find: () => document.body, pointer: () => undefined, wait: () => Promise.resolve() },
    ).done;
    expect(onEnd).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(onEnd).toHaveBeenCalledWith('skip');
  });

  it('ends the finale with Done (finished) or by going to the accounts (skipped)', async () => {
    const user = userEvent.setup();
    const { onEnd } = renderTour();
    for (let n = 0; n < 13; n++) await user.keyboard('{Enter}');
    expect(screen.getByRole('dialog', { name: "You're all set" })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Skip tour' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Connect your first account' }));
    expect(onEnd).toHaveBeenLastCalledWith('skip');
    expect(screen.getByTestId('path')).toHaveTextContent('/accounts');
    await user.click(screen.getByRole('button', { name: 'Done' }));
    expect(onEnd).toHaveBeenLastCalledWith('finish');
  });
});
