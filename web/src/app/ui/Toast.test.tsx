import { act, fireEvent, renderHook, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider, useToast, type ToastApi } from './Toast';

let toast: ToastApi;

function renderToasts() {
  const hook = renderHook(() => useToast(), { wrapper: ToastProvider });
  toast = hook.result.current;
  return hook;
}

const status = () => screen.getByRole('status');
const alert = () => screen.getByRole('alert');
const toastsIn = (region: HTMLElement) => [...region.querySelectorAll<HTMLElement>('.toast')];
const advance = (ms: number) => {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
};

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('toasts', () => {
  it('merge three identical errors into one that leaves 8000 ms after the third', () => {
    renderToasts();
    act(() => {
      toast.error("Couldn't complete that", { detail: 'Name is taken' });
    });
    advance(3000);
    act(() => {
      toast.error("Couldn't complete that", { detail: 'Name is taken' });
    });
    advance(3000);
    act(() => {
      toast.error("Couldn't complete that", { detail: 'Name is taken' });
    });

    const [merged, ...others] = toastsIn(alert());
    expect(others).toHaveLength(0);
    expect(merged).toHaveTextContent("Couldn't complete that ×3");
    expect(merged).toHaveTextContent('Name is taken');

    advance(7999);
    expect(merged).not.toHaveAttribute('data-leaving');
    advance(1);
    expect(merged).toHaveAttribute('data-leaving');
    advance(199);
    expect(toastsIn(alert())).toHaveLength(1);
    advance(1);
    expect(toastsIn(alert())).toHaveLength(0);
  });

  it('keep a toast with an action while it is hovered or focused, then give it its full time', () => {
    renderToasts();
    const onClick = vi.fn();
    act(() => {
      toast.info('Transaction deleted', { action: { label: 'Undo', onClick } });
      toast.success('Saved');
    });
    const [undo, saved] = toastsIn(status());
    if (!undo || !saved) throw new Error('two toasts expected');

    fireEvent.mouseEnter(undo);
    fireEvent.mouseEnter(saved); // a toast without an action is not held
    advance(60_000);
    expect(undo).not.toHaveAttribute('data-leaving');
    expect(saved.isConnected).toBe(false);

    // Focus moving inside the toast keeps it; leaving with the pointer still leaves it focused.
    act(() => {
      within(undo).getByRole('button', { name: 'Undo' }).focus();
    });
    fireEvent.mouseLeave(undo);
    advance(60_000);
    expect(undo).not.toHaveAttribute('data-leaving');

    act(() => {
      within(undo).getByRole('button', { name: 'Undo' }).blur();
    });
    advance(5999);
    expect(undo).not.toHaveAttribute('data-leaving');
    advance(1);
    expect(undo).toHaveAttribute('data-leaving');
    expect(onClick).not.toHaveBeenCalled();
  });

  it('keep toasts apart that differ in tone or detail, or that have an action', () => {
    renderToasts();
    const action = { label: 'Undo', onClick: vi.fn() };
    act(() => {
      toast.error('Sync failed', { detail: 'Bank A' });
      toast.error('Sync failed', { detail: 'Bank B' });
      toast.error('Sync failed');
      toast.info('Sync failed');
      toast.info('Rule added', { action });
      toast.info('Rule added', { action });
      toast.info('Rule added');
    });
    expect(toastsIn(alert()).map((t) => t.textContent)).toEqual([
      'Sync failedBank A',
      'Sync failedBank B',
      'Sync failed',
    ]);
    expect(toastsIn(status())).toHaveLength(4);
    expect(screen.queryByText(/×/)).toBeNull();
  });

  it('do not merge into a toast that is already leaving', () => {
    renderToasts();
    act(() => {
      toast.success('Budget saved');
    });
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss notification' }));
    act(() => {
      toast.success('Budget saved');
    });
    const [leaving, fresh] = toastsIn(status());
    expect(leaving).toHaveAttribute('data-leaving');
    expect(fresh).not.toHaveAttribute('data-leaving');
    expect(fresh).toHaveTextContent(/^Budget saved$/);
  });

  it.each([
    ['success', 4000],
    ['info', 6000],
    ['error', 8000],
  ] as const)('%s toasts fade after %d ms and are removed 200 ms later', (tone, lifetime) => {
    renderToasts();
    act(() => {
      toast[tone]('Done');
    });
    advance(lifetime - 1);
    expect(screen.getByText('Done').closest('.toast')).not.toHaveAttribute('data-leaving');
    advance(1);
    expect(screen.getByText('Done').closest('.toast')).toHaveAttribute('data-leaving');
    advance(200);
    expect(screen.queryByText('Done')).toBeNull();
  });

  it('stack success and info in a polite region above errors in an assertive one', () => {
    renderToasts();
    act(() => {
      toast.error('First');
      toast.success('Second');
      toast.info('Third');
    });
    expect(status()).toHaveAttribute('aria-live', 'polite');
    expect(alert()).toHaveAttribute('aria-live', 'assertive');
    expect(within(status()).getAllByText(/Second|Third/)).toHaveLength(2);
    expect(within(alert()).getByText('First')).toBeInTheDocument();
    expect(status().compareDocumentPosition(alert()) & Node.DOCUMENT_POSITION_FOLLOWING).toBe(
      Node.DOCUMENT_POSITION_FOLLOWING,
    );
  });

  it('show an icon for success and error, and for info only with an action', () => {
    renderToasts();
    act(() => {
      toast.success('Saved');
      toast.error('Failed');
      toast.info('Plain');
      toast.info('With action', { action: { label: 'Open', onClick: () => undefined } });
    });
    const hasIcon = (text: string) =>
      screen.getByText(text).closest('.toast')?.querySelector('.toast-icon') !== null;
    expect(['Saved', 'Failed', 'Plain', 'With action'].map(hasIcon)).toEqual([
      true,
      true,
      false,
      true,
    ]);
  });

  it('dismiss with the dismiss button, and after running the action', () => {
    renderToasts();
    const onClick = vi.fn();
    act(() => {
      toast.info('Category removed', { action: { label: 'Undo', onClick } });
      toast.error('Failed');
    });
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(onClick).toHaveBeenCalledOnce();
    expect(screen.getByText('Category removed').closest('.toast')).toHaveAttribute('data-leaving');

    const failed = screen.getByText('Failed').closest('.toast') as HTMLElement;
    fireEvent.click(within(failed).getByRole('button', { name: 'Dismiss notification' }));
    expect(failed).toHaveAttribute('data-leaving');
    advance(200);
    expect(screen.queryByText('Category removed')).toBeNull();
    expect(screen.queryByText('Failed')).toBeNull();
  });

  it('stop every timer when the provider goes away', () => {
    const { unmount } = renderToasts();
    act(() => {
      toast.success('One');
      toast.error('Two');
    });
    fireEvent.click(screen.getAllByRole('button', { name: 'Dismiss notification' })[0] as Element);
    expect(vi.getTimerCount()).toBe(2);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('cannot be used outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useToast())).toThrow(
      'useToast must be used inside ToastProvider',
    );
  });
});
