import { act, render, screen } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import { routes } from './routes';
import { installFakeShell } from './test/fakeShell';

function renderAt(path: string) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  return render(<RouterProvider router={router} />);
}

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe('App', () => {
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

  it('shows the bridge error and still renders without a shell', async () => {
    renderAt('/');
    expect(await screen.findByTestId('token-status')).toHaveTextContent(
      'Bridge error: desktop shell not available',
    );
    expect(screen.getByTestId('last-event')).toHaveTextContent('none');
  });

  it('renders any path and shows it', () => {
    installFakeShell({ read_session_token: () => Promise.resolve(null) });
    renderAt('/accounts');
    expect(screen.getByTestId('route')).toHaveTextContent(/^\/accounts$/);
  });

  it('shows the last menu payload and unsubscribes on unmount', async () => {
    const fake = installFakeShell({ read_session_token: () => Promise.resolve(null) });
    const { unmount } = renderAt('/');
    await settle();

    act(() => {
      fake.emit('menu', { action: 'navigate', to: '/accounts' });
      fake.emit('menu', { action: 'toggle-theme' });
    });
    expect(screen.getByTestId('last-event')).toHaveTextContent('{"action":"toggle-theme"}');

    unmount();
    await settle();
    const menuSubs = fake.subscriptions.filter((s) => s.event === 'menu');
    expect(menuSubs.length).toBeGreaterThan(0);
    for (const sub of menuSubs) expect(sub.unlisten).toHaveBeenCalledOnce();
  });

  it('removes the menu subscription that completes after the page is gone', async () => {
    const fake = installFakeShell(
      { read_session_token: () => Promise.resolve(null) },
      { holdListen: true },
    );
    const { unmount } = renderAt('/');
    await settle();
    unmount();

    for (const sub of fake.subscriptions) sub.resolve();
    await settle();

    expect(fake.subscriptions).toHaveLength(1);
    expect(fake.subscriptions[0]?.unlisten).toHaveBeenCalledOnce();
  });
});
