import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { routes } from './routes';

function renderAt(path: string) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  return render(<RouterProvider router={router} />);
}

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
const noToken = { read_session_token: () => Promise.resolve(null) };

/** The fake shell's menu subscriptions, once the lazily loaded menu module has subscribed. */
async function menuSubscriptions(fake: ReturnType<typeof installFakeShell>, count = 1) {
  await act(() =>
    vi.waitFor(() => {
      expect(fake.subscriptions.filter((s) => s.event === 'menu')).toHaveLength(count);
    }),
  );
  return fake.subscriptions.filter((s) => s.event === 'menu');
}

describe('placeholder frame', () => {
  it.each([
    ['none', () => Promise.resolve(null), 'Session token: none'],
    ['stored', () => Promise.resolve('secret-token-123'), 'Session token: stored'],
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    ['failing', () => Promise.reject('keyring locked'), 'Bridge error: keyring locked'],
  ])('shows the session token status (%s)', async (_, readToken, text) => {
    installFakeShell({ read_session_token: readToken });
    renderAt('/');

    expect(await screen.findByText(text)).toHaveAttribute('data-testid', 'token-status');
    expect(document.body).not.toHaveTextContent('secret-token-123');
  });

  it('renders any path without a shell', async () => {
    renderAt('/settings/household');
    expect(screen.getByTestId('route')).toHaveTextContent(/^\/settings\/household$/);
    expect(await screen.findByTestId('token-status')).toHaveTextContent(
      'Bridge error: desktop shell not available',
    );
    expect(screen.getByTestId('last-event')).toHaveTextContent('none');
  });

  it('follows native menu actions: navigate and toggle the theme', async () => {
    const fake = installFakeShell(noToken);
    renderAt('/');
    await menuSubscriptions(fake);
    expect(screen.getByTestId('theme')).toHaveTextContent('light');

    act(() => {
      fake.emit('menu', { action: 'navigate', to: '/accounts' });
    });
    expect(screen.getByTestId('route')).toHaveTextContent(/^\/accounts$/);

    act(() => {
      fake.emit('menu', { action: 'toggle-theme' });
    });
    expect(screen.getByTestId('theme')).toHaveTextContent('dark');
    expect(document.documentElement).toHaveAttribute('data-theme', 'dark');
    expect(localStorage.getItem('fenmor-theme')).toBe('dark');
    expect(screen.getByTestId('last-event')).toHaveTextContent('{"action":"toggle-theme"}');
  });

  it('toggles the theme from the header', async () => {
    installFakeShell(noToken);
    renderAt('/');
    await userEvent.click(screen.getByRole('button', { name: 'Switch to dark theme' }));
    expect(screen.getByTestId('theme')).toHaveTextContent('dark');
    expect(localStorage.getItem('fenmor-theme')).toBe('dark');
    await userEvent.click(screen.getByRole('button', { name: 'Switch to light theme' }));
    expect(screen.getByTestId('theme')).toHaveTextContent('light');
  });

  it('removes the menu subscription on unmount, also one that completes after', async () => {
    const fake = installFakeShell(noToken);
    const first = renderAt('/');
    const [mounted] = await menuSubscriptions(fake);
    first.unmount();
    await settle();
    expect(mounted?.unlisten).toHaveBeenCalledOnce();

    const held = installFakeShell(noToken, { holdListen: true });
    const second = renderAt('/');
    const [late] = await menuSubscriptions(held);
    second.unmount();
    await settle();
    expect(late?.unlisten).not.toHaveBeenCalled();
    late?.resolve();
    await settle();
    expect(late?.unlisten).toHaveBeenCalledOnce();
  });

  it.each([
    ['windows', true],
    ['mac', false],
  ])('draws window buttons for data-os %s: %s', async (os, drawn) => {
    document.documentElement.setAttribute('data-os', os);
    // Only the maximise call is answered; the others reject and nobody hears of it.
    const { shell } = installFakeShell({
      ...noToken,
      'window.toggle_maximize': () => Promise.resolve(null),
    });
    renderAt('/');
    const buttons = ['Minimize', 'Maximize', 'Close'];
    if (!drawn) {
      for (const name of buttons) expect(screen.queryByRole('button', { name })).toBeNull();
      return;
    }
    for (const name of buttons) await userEvent.click(screen.getByRole('button', { name }));
    await act(() =>
      vi.waitFor(() => {
        expect(
          shell.invoke.mock.calls.map(([cmd]) => cmd).filter((c) => c.startsWith('window.')),
        ).toEqual(['window.minimize', 'window.toggle_maximize', 'window.close']);
      }),
    );
  });
});
