import { describe, expect, it } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { BuiltinCommand, invoke, isDesktopShell, listen, SHELL_UNAVAILABLE } from './transport';

describe('transport', () => {
  it('rejects every call with a plain string when no shell is present', async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invoke('read_session_token')).rejects.toBe('desktop shell not available');
    await expect(listen('menu', () => undefined)).rejects.toBe(SHELL_UNAVAILABLE);
  });

  it('uses a shell installed after the module was loaded', async () => {
    const { shell } = installFakeShell({
      write_session_token: () => Promise.resolve(null),
      [BuiltinCommand.windowIsMaximized]: () => Promise.resolve(true),
    });
    expect(isDesktopShell()).toBe(true);

    await expect(invoke('write_session_token', { token: 't-1' })).resolves.toBeNull();
    await expect(invoke('window.is_maximized')).resolves.toBe(true);
    expect(shell.invoke.mock.calls).toEqual([
      ['write_session_token', { token: 't-1' }],
      ['window.is_maximized'],
    ]);
  });

  it('passes shell rejections through unchanged', async () => {
    installFakeShell({
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      install_update: () => Promise.reject('no update is ready'),
    });
    await expect(invoke('install_update')).rejects.toBe('no update is ready');
  });

  it('passes event name, handler and target to the shell and resolves with its unlisten', async () => {
    const { shell, subscriptions } = installFakeShell();
    const handler = () => undefined;

    const unlisten = await listen('plaid-link-complete', handler, 'main');

    expect(shell.listen).toHaveBeenCalledWith('plaid-link-complete', handler, 'main');
    await unlisten();
    expect(subscriptions[0]?.unlisten).toHaveBeenCalledOnce();
  });
});
