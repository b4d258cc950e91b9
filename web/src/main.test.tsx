import { screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './test/fakeShell';

const ok = () => Promise.resolve(null);

beforeEach(() => {
  vi.resetModules();
  document.body.innerHTML = '<div id="root"></div>';
  // No service: the session check never answers, so the app stays on its connection screen.
  vi.stubGlobal('fetch', () => new Promise(() => undefined));
});

describe('start-up', () => {
  it('shows the stored dark theme at once, sets the native theme and reads the token before rendering', async () => {
    localStorage.setItem('fenmor-theme', 'dark');
    let releaseToken!: (token: unknown) => void;
    const { shell } = installFakeShell({
      read_session_token: () => new Promise((r) => (releaseToken = r)),
      'window.set_theme': ok,
      set_theme_icon: ok,
    });

    await import('./main');
    expect(document.documentElement).toHaveAttribute('data-theme', 'dark');
    expect(document.documentElement).toHaveAttribute('data-platform', 'desktop');

    await vi.waitFor(() => {
      const commands = shell.invoke.mock.calls.map(([cmd, args]) => [cmd, args]);
      expect(commands).toEqual(
        expect.arrayContaining([
          ['window.set_theme', { theme: 'dark' }],
          ['set_theme_icon', { theme: 'dark' }],
          ['read_session_token', undefined],
        ]),
      );
    });
    expect(document.getElementById('root')).toBeEmptyDOMElement();

    releaseToken(null);
    expect(await screen.findByTestId('connection')).toHaveAttribute('data-state', 'connecting');
    expect(window.__FENMOR_DOUBLE__).toBeUndefined();
  });

  it('installs the browser double when there is no shell', async () => {
    await import('./main');
    expect(await screen.findByText('Establishing a connection…')).toBeInTheDocument();
    const calls = window.__FENMOR_DOUBLE__?.calls.map((c) => c.cmd);
    expect(calls).toEqual(
      expect.arrayContaining(['read_session_token', 'window.set_theme', 'set_theme_icon']),
    );
  });
});
