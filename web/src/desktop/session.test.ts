import { beforeEach, describe, expect, it, vi } from 'vitest';
import { apiUrl } from '../api/apiUrl';
import { withQuery } from '../api/query';
import { installFakeShell } from '../test/fakeShell';
import { startLocalService } from '../test/localService';
import {
  applyTheme,
  captureAuthHeaders,
  clearToken,
  currentTheme,
  currentToken,
  initialTheme,
  loadToken,
  readStoredTheme,
  storeToken,
  toggleTheme,
  withAuth,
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

describe('request headers', () => {
  startLocalService((app) => {
    app.get('/api/test/headers', (request) => ({
      authorization: request.headers.authorization ?? null,
      twoFactor: request.headers['x-two-factor-token'] ?? null,
      custom: request.headers['x-custom'] ?? null,
    }));
    // Hands out the tokens named in the query, as the authentication endpoints do.
    app.get<{ Querystring: { auth?: string; twoFactor?: string } }>(
      '/api/test/hand-out',
      async (request, reply) => {
        const { auth, twoFactor } = request.query;
        if (auth !== undefined) reply.header('set-auth-token', auth);
        if (twoFactor !== undefined) reply.header('set-two-factor-token', twoFactor);
        return {};
      },
    );
  });

  /** What the service received with a request built by `withAuth`. */
  async function sent(options?: RequestInit) {
    const response = await fetch(apiUrl('/api/test/headers'), withAuth(options));
    return (await response.json()) as Record<string, string | null>;
  }

  async function handOut(tokens: { auth?: string; twoFactor?: string }) {
    captureAuthHeaders(await fetch(apiUrl(withQuery('/api/test/hand-out', tokens))));
  }

  beforeEach(async () => {
    // Storing a token ends any two-factor token; clearing it leaves neither.
    await storeToken('reset');
    await clearToken();
  });

  it('withAuth includes credentials and adds only the tokens held', async () => {
    expect(withAuth()).toMatchObject({ credentials: 'include' });
    expect(withAuth({ credentials: 'omit', method: 'PATCH' })).toMatchObject({
      credentials: 'omit',
      method: 'PATCH',
    });
    await expect(sent({ headers: { 'x-custom': 'kept' } })).resolves.toEqual({
      authorization: null,
      twoFactor: null,
      custom: 'kept',
    });

    await storeToken('tok-1');
    await expect(sent({ headers: [['x-custom', 'kept']] })).resolves.toEqual({
      authorization: 'Bearer tok-1',
      twoFactor: null,
      custom: 'kept',
    });
  });

  it('captureAuthHeaders picks up the tokens a response hands out', async () => {
    const { shell } = installFakeShell({ write_session_token: () => Promise.resolve(null) });

    await handOut({ twoFactor: 'tf-1' });
    await expect(sent()).resolves.toMatchObject({ authorization: null, twoFactor: 'tf-1' });

    // A response without tokens, or with an empty session token, changes nothing.
    await handOut({});
    await handOut({ auth: '' });
    expect(currentToken()).toBeNull();
    await expect(sent()).resolves.toMatchObject({ twoFactor: 'tf-1' });

    // A new session token ends the two-step sign-in, and is stored in the shell.
    await handOut({ auth: 'tok-2' });
    expect(currentToken()).toBe('tok-2');
    await expect(sent()).resolves.toMatchObject({ authorization: 'Bearer tok-2', twoFactor: null });
    await vi.waitFor(() => {
      expect(shell.invoke).toHaveBeenCalledWith('write_session_token', { token: 'tok-2' });
    });

    // Handed out together, the session token wins.
    await handOut({ auth: 'tok-3', twoFactor: 'tf-2' });
    await expect(sent()).resolves.toMatchObject({ authorization: 'Bearer tok-3', twoFactor: null });
  });

  it('clearToken keeps a two-factor token', async () => {
    await handOut({ twoFactor: 'tf-3' });
    await clearToken();
    await expect(sent()).resolves.toMatchObject({ twoFactor: 'tf-3' });
  });

  it('starts following the window going offline and online when it is evaluated', async () => {
    // Nothing here has loaded the connectivity module itself yet: if the event reaches it, this
    // module's evaluation registered its listeners.
    window.dispatchEvent(new Event('offline'));
    const { isOffline } = await import('../api/connectivity');
    expect(isOffline()).toBe(true);

    window.dispatchEvent(new Event('online'));
    await vi.waitFor(() => {
      expect(isOffline()).toBe(false);
    });
  });
});
