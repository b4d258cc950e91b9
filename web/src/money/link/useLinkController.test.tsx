import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { installBrowserShell, type ShellDouble } from '../../desktop/browserShell';
import type { LinkTokenAnswer } from './api';
import { useLinkController, type LinkControllerOptions } from './useLinkController';

function shellDouble(): ShellDouble {
  const double = installBrowserShell();
  if (!double) throw new Error('the browser shell double did not install');
  return double;
}

function renderController(requestToken: () => Promise<LinkTokenAnswer>) {
  const double = shellDouble();
  const callbacks = { onSuccess: vi.fn(), onExit: vi.fn(), onFailure: vi.fn() };
  const hook = renderHook((props: LinkControllerOptions) => useLinkController(props), {
    initialProps: { enabled: true, requestToken, ...callbacks },
  });
  const commands = () => double.calls.map((c) => c.cmd);
  return { double, callbacks, hook, commands };
}

describe('useLinkController', () => {
  it('fails without opening a window when the token answer has no page address', async () => {
    const { callbacks, hook, commands } = renderController(() =>
      Promise.resolve({ linkToken: 'lt-1', hostedLinkUrl: null }),
    );
    act(() => {
      hook.result.current.open();
    });
    await waitFor(() => {
      expect(callbacks.onFailure).toHaveBeenCalledTimes(1);
    });
    expect(callbacks.onExit).toHaveBeenCalledTimes(1);
    expect(callbacks.onExit.mock.invocationCallOrder[0]).toBeLessThan(
      callbacks.onFailure.mock.invocationCallOrder[0] ?? 0,
    );
    expect(callbacks.onSuccess).not.toHaveBeenCalled();
    expect(commands()).not.toContain('open_link_window');
    expect(hook.result.current).toMatchObject({ ready: true, waiting: false });
  });

  it('ends a rejected token request as cancelled, calling the latest exit callback only', async () => {
    let reject!: (reason: Error) => void;
    const { callbacks, hook } = renderController(
      () =>
        new Promise<LinkTokenAnswer>((_, r) => {
          reject = r;
        }),
    );
    act(() => {
      hook.result.current.open();
    });
    expect(hook.result.current.ready).toBe(false);

    const laterExit = vi.fn();
    hook.rerender({
      enabled: true,
      requestToken: () => Promise.reject(new Error('not this one')),
      ...callbacks,
      onExit: laterExit,
    });
    await act(async () => {
      reject(new Error('Plaid is not configured'));
      await Promise.resolve();
    });

    expect(laterExit).toHaveBeenCalledTimes(1);
    expect(callbacks.onExit).not.toHaveBeenCalled();
    expect(callbacks.onFailure).not.toHaveBeenCalled();
    expect(hook.result.current).toMatchObject({ ready: true, waiting: false });
  });

  it('on unmount during a session calls nothing, closes the window and leaves no listener', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(() => Promise.resolve(Response.json({ status: 'open' }))),
    );
    const requestToken = vi.fn(() =>
      Promise.resolve({ linkToken: 'lt-1', hostedLinkUrl: 'https://hosted.example/link/lt-1' }),
    );
    const { double, callbacks, hook, commands } = renderController(requestToken);
    act(() => {
      hook.result.current.open();
    });
    await waitFor(() => {
      expect(commands()).toContain('open_link_window');
    });
    expect(hook.result.current).toMatchObject({ ready: false, waiting: true });
    act(() => {
      hook.result.current.open();
    });
    expect(requestToken).toHaveBeenCalledTimes(1);

    hook.unmount();
    await waitFor(() => {
      expect(commands()).toContain('close_link_window');
    });
    double.emit('plaid-link-closed');
    double.emit('plaid-link-complete');
    await new Promise((resolve) => setTimeout(resolve, 0));

    expect(commands().filter((cmd) => cmd === 'event.unlisten')).toHaveLength(
      commands().filter((cmd) => cmd === 'event.listen').length,
    );
    for (const callback of Object.values(callbacks)) expect(callback).not.toHaveBeenCalled();
  });
});
