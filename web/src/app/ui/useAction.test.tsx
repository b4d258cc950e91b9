import { act, renderHook, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../api/errors';
import { ToastProvider } from './Toast';
import { busyAs, useAction, type Run } from './useAction';

let run: Run;

function renderRunner() {
  ({ run } = renderHook(() => useAction(), { wrapper: ToastProvider }).result.current);
}

describe('run', () => {
  it('reports success with the toast and returns the value, busy around the work', async () => {
    renderRunner();
    const busy = vi.fn();
    let finish: (value: number) => void = () => undefined;
    let result: Promise<unknown> = Promise.resolve();
    act(() => {
      result = run(() => new Promise<number>((resolve) => (finish = resolve)), 'Budget saved', {
        busy,
      });
    });
    expect(busy.mock.calls).toEqual([[true]]);
    expect(screen.queryByText('Budget saved')).toBeNull();

    await act(async () => {
      finish(42);
      await expect(result).resolves.toEqual({ ok: true, value: 42 });
    });
    expect(busy.mock.calls).toEqual([[true], [false]]);
    expect(within(screen.getByRole('status')).getByText('Budget saved')).toBeInTheDocument();
  });

  it('shows no toast on success without a message, and takes a promise too', async () => {
    renderRunner();
    await act(async () => {
      await expect(run(Promise.resolve('done'))).resolves.toEqual({ ok: true, value: 'done' });
    });
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
  });

  it.each([
    ['a service error', () => Promise.reject(new ApiError('Name is taken', 409)), 'Name is taken'],
    [
      'a throwing function',
      () => {
        throw new TypeError('Failed to fetch');
      },
      'Failed to fetch',
    ],
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    ['a rejection that is no error', () => Promise.reject('nope'), 'Something went wrong'],
  ])('reports %s with the error toast and never throws', async (_, work, detail) => {
    renderRunner();
    const busy = vi.fn();
    await act(async () => {
      await expect(run(work, 'Saved', { busy })).resolves.toEqual({ ok: false });
    });
    expect(busy.mock.calls).toEqual([[true], [false]]);
    const alert = screen.getByRole('alert');
    expect(within(alert).getByText("Couldn't complete that")).toBeInTheDocument();
    expect(within(alert).getByText(detail)).toBeInTheDocument();
    expect(screen.queryByText('Saved')).toBeNull();
  });
});

describe('busyAs', () => {
  it('sets the key while busy and none afterwards', () => {
    const setter = vi.fn();
    const busy = busyAs(setter, 'row-7');
    busy(true);
    busy(false);
    expect(setter.mock.calls).toEqual([['row-7'], [null]]);
  });
});
