import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import {
  applyTheme,
  clearToken,
  currentTheme,
  currentToken,
  initialTheme,
  loadToken,
  readStoredTheme,
  storeToken,
  toggleTheme,
} from './session';

function systemPrefers(dark: boolean) {
  vi.stubGlobal(
    'matchMedia',
    vi.fn((query: string) => ({ matches: dark && query === '(prefers-color-scheme: dark)' })),
  );
}

function recordAnnouncements() {
  const seen: { detail: unknown; shown: string | null }[] = [];
  const listener = (e: Event) => {
    seen.push({
      detail: (e as CustomEvent).detail,
      shown: document.documentElement.getAttribute('data-theme'),
    });
  };
  window.addEventListener('fenmor:theme', listener);
  return {
    seen,
    stop: () => {
      window.removeEventListener('fenmor:theme', listener);
    },
  };
}

describe('theme store', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['Dark', false, 'light'],
    ['blue', true, 'dark'],
    ['', true, 'dark'],
    [null, false, 'light'],
  ])('stored %j with a dark system preference %s starts %s', (stored, systemDark, expected) => {
    if (stored !== null) localStorage.setItem('fenmor-theme', stored);
    systemPrefers(systemDark);

    expect(readStoredTheme()).toBe(stored === 'dark' || stored === 'light' ? stored : null);
    expect(initialTheme()).toBe(expected);
  });

  it('falls back to light without a colour-scheme query', () => {
    vi.stubGlobal('matchMedia', undefined);
    expect(initialTheme()).toBe('light');
  });

  it('applyTheme shows and announces the theme without storing it', () => {
    const { seen, stop } = recordAnnouncements();
    applyTheme('dark');
    stop();

    expect(currentTheme()).toBe('dark');
    expect(seen).toEqual([{ detail: 'dark', shown: 'dark' }]);
    expect(localStorage.getItem('fenmor-theme')).toBeNull();
  });

  it('toggleTheme switches, stores and announces, and returns the new theme', () => {
    expect(currentTheme()).toBe('light'); // no data-theme yet
    const { seen, stop } = recordAnnouncements();

    expect(toggleTheme()).toBe('dark');
    expect(localStorage.getItem('fenmor-theme')).toBe('dark');
    expect(toggleTheme()).toBe('light');
    stop();

    expect(localStorage.getItem('fenmor-theme')).toBe('light');
    expect(document.documentElement).toHaveAttribute('data-theme', 'light');
    expect(seen).toEqual([
      { detail: 'dark', shown: 'dark' },
      { detail: 'light', shown: 'light' },
    ]);
  });
});

describe('session token cache', () => {
  it.each([
    ['a stored token', () => Promise.resolve('tok-1'), 'tok-1'],
    ['nothing stored', () => Promise.resolve(null), null],
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    ['a failing store', () => Promise.reject('keyring locked'), null],
  ])('loadToken with %s', async (_, read, expected) => {
    installFakeShell({ write_session_token: () => Promise.resolve(null) });
    await storeToken('left-over');

    installFakeShell({ read_session_token: read });
    await loadToken();
    expect(currentToken()).toBe(expected);
  });

  it('keeps the token in memory when the shell cannot store or clear it', async () => {
    const { shell } = installFakeShell({
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      write_session_token: () => Promise.reject('keyring locked'),
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      clear_session_token: () => Promise.reject('keyring locked'),
    });

    await expect(storeToken('tok-2')).resolves.toBeUndefined();
    expect(currentToken()).toBe('tok-2');
    await expect(clearToken()).resolves.toBeUndefined();
    expect(currentToken()).toBeNull();

    expect(shell.invoke.mock.calls).toEqual([
      ['write_session_token', { token: 'tok-2' }],
      ['clear_session_token'],
    ]);
  });
});
