import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { bootDesktop } from './boot';
import { currentToken, storeToken, toggleTheme } from './session';

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const ok = () => Promise.resolve(null);

function themeCalls(invoke: { mock: { calls: unknown[][] } }) {
  return invoke.mock.calls.filter(
    ([cmd]) => cmd === 'window.set_theme' || cmd === 'set_theme_icon',
  );
}

describe('bootDesktop', () => {
  it.each([
    ['MacIntel', 'mac'],
    ['Win32', 'windows'],
    ['Linux x86_64', 'windows'],
    ['', 'windows'],
  ])('platform %j sets data-os %s', async (platform, os) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
    const { shell } = installFakeShell({
      read_session_token: ok,
      'window.set_theme': ok,
      set_theme_icon: ok,
    });
    await bootDesktop();
    expect(document.documentElement).toHaveAttribute('data-os', os);
    // Let the native theme calls land here, not in the next test's shell.
    await vi.waitFor(() => {
      expect(themeCalls(shell.invoke)).toHaveLength(2);
    });
  });

  it('sets the native theme, then waits for the stored token before completing', async () => {
    // Set directly: announcing it would reach the listener an earlier boot left in place.
    document.documentElement.setAttribute('data-theme', 'dark');
    const token = deferred<unknown>();
    const { shell } = installFakeShell({
      read_session_token: () => token.promise,
      'window.set_theme': ok,
      set_theme_icon: ok,
    });

    let booted = false;
    const boot = bootDesktop().then(() => (booted = true));

    await vi.waitFor(() => {
      expect(themeCalls(shell.invoke)).toEqual([
        ['window.set_theme', { theme: 'dark' }],
        ['set_theme_icon', { theme: 'dark' }],
      ]);
    });
    expect(booted).toBe(false);
    expect(currentToken()).toBeNull();

    token.resolve('tok-boot');
    await boot;
    expect(currentToken()).toBe('tok-boot');
  });

  it('mirrors every later theme change to the native window and icon', async () => {
    document.documentElement.setAttribute('data-theme', 'light');
    const { shell } = installFakeShell({
      read_session_token: ok,
      'window.set_theme': ok,
      set_theme_icon: ok,
    });
    await bootDesktop();
    await vi.waitFor(() => {
      expect(themeCalls(shell.invoke)).toHaveLength(2);
    });

    toggleTheme();
    await vi.waitFor(() => {
      expect(themeCalls(shell.invoke).slice(2)).toEqual([
        ['window.set_theme', { theme: 'dark' }],
        ['set_theme_icon', { theme: 'dark' }],
      ]);
    });
  });

  it('starts without a token and ignores native theme failures when the shell fails', async () => {
    await storeToken('stale'); // held in memory although no shell can store it
    // No shell at all: boot completes, signed out.
    await expect(bootDesktop()).resolves.toBeUndefined();
    expect(currentToken()).toBeNull();

    const { shell } = installFakeShell({
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      read_session_token: () => Promise.reject('keyring locked'),
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      'window.set_theme': () => Promise.reject('window not found'),
      set_theme_icon: ok,
    });
    await expect(bootDesktop()).resolves.toBeUndefined();
    expect(currentToken()).toBeNull();
    await vi.waitFor(() => {
      expect(themeCalls(shell.invoke)).toHaveLength(2);
    });
  });
});
