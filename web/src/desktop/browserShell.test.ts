import { describe, expect, it, vi } from 'vitest';
import { installBrowserShell, type ShellDouble } from './browserShell';
import { onLinkWindowClosed, openLinkWindow, closeLinkWindow } from './plaid';
import { invoke, listen } from './transport';
import { onMaximizedChange, toggleMaximize } from './window';

function install(options?: Parameters<typeof installBrowserShell>[0]): ShellDouble {
  const double = installBrowserShell(options);
  if (!double) throw new Error('no double installed');
  return double;
}

describe('installBrowserShell', () => {
  it('installs once, returns the installed double again and leaves a real shell alone', () => {
    const double = install();
    expect(window.__FENMOR_DOUBLE__).toBe(double);
    const shell = window.__FENMOR__;
    expect(installBrowserShell()).toBe(double);
    expect(window.__FENMOR__).toBe(shell);

    delete window.__FENMOR_DOUBLE__;
    const real = { invoke: vi.fn(), listen: vi.fn() };
    window.__FENMOR__ = real;
    expect(installBrowserShell()).toBeNull();
    expect(window.__FENMOR__).toBe(real);
    expect(window.__FENMOR_DOUBLE__).toBeUndefined();
  });

  it('needs nothing outside its own body, so a browser test can inject it as it stands', async () => {
    // Rebuilt from its source text in the global scope, as a page's init script would be.
    const standalone = (0, eval)(
      `(${installBrowserShell.toString()})`,
    ) as typeof installBrowserShell;
    const double = standalone({ token: 'tok-0', currentUrls: ['fenmor://plaid/complete'] });

    await expect(invoke('read_session_token')).resolves.toBe('tok-0');
    await expect(invoke('deep_link.get_current')).resolves.toEqual(['fenmor://plaid/complete']);
    expect(double?.calls).toHaveLength(2);
  });

  it('keeps the session token in memory only', async () => {
    install();
    await expect(invoke('read_session_token')).resolves.toBeNull();
    await expect(invoke('write_session_token', { token: 'tok-1' })).resolves.toBeNull();
    await expect(invoke('read_session_token')).resolves.toBe('tok-1');
    expect(localStorage.length).toBe(0);
    expect(sessionStorage.length).toBe(0);
    expect(document.cookie).toBe('');
    await expect(invoke('clear_session_token')).resolves.toBeNull();
    await expect(invoke('read_session_token')).resolves.toBeNull();
  });

  it.each([
    ['pending_update', undefined, 'resolves', null],
    ['install_update', undefined, 'rejects', 'no update is ready'],
    ['deep_link.get_current', undefined, 'resolves', null],
    ['notification.is_permission_granted', undefined, 'resolves', true],
    ['set_theme_icon', { theme: 'dark' }, 'resolves', null],
    ['window.set_theme', { theme: null }, 'resolves', null],
    ['window.set_theme', { theme: 'blue' }, 'rejects', expect.stringContaining('`theme`')],
    ['window.minimize', undefined, 'resolves', null],
    ['window.is_maximized', undefined, 'resolves', false],
    ['opener.open_url', { url: 'https://fenmor.example/help' }, 'resolves', null],
    [
      'opener.open_url',
      { url: 'file:///etc/passwd' },
      'rejects',
      'not allowed to open file:///etc/passwd',
    ],
    ['open_link_window', { url: 'link/abc' }, 'rejects', 'relative URL without a base'],
    ['close_link_window', undefined, 'resolves', null],
    [
      'write_session_token',
      {},
      'rejects',
      'command write_session_token missing required key token',
    ],
    ['no_such_command', undefined, 'rejects', 'command no_such_command not found'],
  ] as const)('%s %j %s with %j', async (cmd, args, outcome, value) => {
    const double = install();
    const call = args === undefined ? invoke(cmd) : invoke(cmd, args);
    if (outcome === 'resolves') await expect(call).resolves.toEqual(value);
    else await expect(call).rejects.toEqual(value);
    expect(double.calls).toEqual([{ cmd, args: args ?? {} }]);
  });

  it('records subscriptions and delivers emitted events to the matching listeners', async () => {
    const double = install();
    const menu = vi.fn();
    const resized = vi.fn();
    const unlisten = await listen('menu', menu);
    await listen('window.resized', resized, 'main');

    double.emit('menu', { action: 'reload' });
    double.emit('window.resized', null, 'main');
    double.emit('window.resized', null, 'plaid-link');
    await unlisten();
    double.emit('menu', { action: 'toggle-theme' });

    expect(menu.mock.calls).toEqual([[{ event: 'menu', id: 1, payload: { action: 'reload' } }]]);
    expect(resized).toHaveBeenCalledOnce();
    expect(double.calls).toEqual([
      { cmd: 'event.listen', args: { event: 'menu' } },
      { cmd: 'event.listen', args: { event: 'window.resized', target: 'main' } },
      { cmd: 'event.unlisten', args: { event: 'menu', id: 1 } },
    ]);
  });

  it('lets a test replace an answer, synchronous or not', async () => {
    const double = install();
    double.answer('pending_update', () => Promise.resolve('2.4.0'));
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    double.answer('read_session_token', () => Promise.reject('keyring locked'));
    double.answer('window.close', () => undefined);

    await expect(invoke('pending_update')).resolves.toBe('2.4.0');
    await expect(invoke('read_session_token')).rejects.toBe('keyring locked');
    await expect(invoke('window.close')).resolves.toBeNull();
  });

  it('acts out maximising and the bank-link window for the bridge modules', async () => {
    install();
    const maximized = vi.fn();
    const closed = vi.fn();
    await onMaximizedChange(maximized);
    await onLinkWindowClosed(closed);

    await toggleMaximize();
    await vi.waitFor(() => {
      expect(maximized).toHaveBeenCalledWith(true);
    });
    await closeLinkWindow();
    await openLinkWindow('https://link.example/hosted');
    await closeLinkWindow();
    await vi.waitFor(() => {
      expect(closed).toHaveBeenCalledOnce();
    });
  });
});
