import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../../test/fakeShell';
import { OfflineScreen } from './OfflineScreen';

afterEach(() => {
  vi.useRealTimers();
});

const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

/** Lets `seconds` whole seconds pass, one at a time, so every tick renders before the next. */
async function advanceSeconds(seconds: number) {
  for (let i = 0; i < seconds; i++) await advance(1000);
}

/** A refresh that stays running until `finish` is called. */
function heldRefresh() {
  const finishers: (() => void)[] = [];
  const refresh = vi.fn(
    () =>
      new Promise<void>((resolve) => {
        finishers.push(resolve);
      }),
  );
  const finish = () =>
    act(async () => {
      finishers.shift()?.();
      await Promise.resolve();
    });
  return { refresh, finish };
}

const line = () => screen.getByRole('status').textContent;

describe('offline screen', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it('counts down 2, 4, 8, 15, 30, 30 seconds between session checks', async () => {
    const { refresh, finish } = heldRefresh();
    render(<OfflineScreen refresh={refresh} />);

    for (const [attempt, wait] of [2, 4, 8, 15, 30, 30].entries()) {
      expect(line()).toBe(`Next attempt in ${String(wait)} seconds`);
      await advanceSeconds(wait - 1);
      expect(line()).toBe('Next attempt in 1 seconds');
      await advance(999);
      expect(refresh).toHaveBeenCalledTimes(attempt);
      await advance(1);
      expect(refresh).toHaveBeenCalledTimes(attempt + 1);

      // While the check runs: the "retrying" state, and no countdown.
      expect(screen.getByTestId('connection')).toHaveAttribute('data-state', 'retrying');
      expect(line()).toBe('Checking the connection…');
      expect(screen.getByRole('button', { name: 'Trying again…' })).toBeDisabled();
      await advance(60_000);
      expect(refresh).toHaveBeenCalledTimes(attempt + 1);
      await finish();
      expect(screen.getByTestId('connection')).toHaveAttribute('data-state', 'offline');
    }
  });

  it('"Try again now" checks at once and moves on to the next wait', async () => {
    const { refresh, finish } = heldRefresh();
    render(<OfflineScreen refresh={refresh} />);
    await advance(1000);

    fireEvent.click(screen.getByRole('button', { name: 'Try again now' }));
    expect(refresh).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Trying again…' }));
    expect(refresh).toHaveBeenCalledTimes(1);
    await finish();
    expect(line()).toBe('Next attempt in 4 seconds');

    // The countdown that was running does not fire a second check.
    await advanceSeconds(3);
    await advance(999);
    expect(refresh).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(refresh).toHaveBeenCalledTimes(2);
  });
});

it('"Quit" on the offline screen closes the window', async () => {
  const { shell } = installFakeShell({ 'window.close': () => Promise.resolve(null) });
  render(<OfflineScreen refresh={() => Promise.resolve()} />);
  fireEvent.click(screen.getByRole('button', { name: 'Quit' }));
  await vi.waitFor(() => {
    expect(shell.invoke.mock.calls.map(([cmd]) => cmd)).toEqual(['window.close']);
  });
});
