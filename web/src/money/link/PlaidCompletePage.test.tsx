import { render, screen } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { SessionStore } from '../../auth';
import { createRoutes } from '../../app/routes';
import { returnToApp } from './returnToApp';

vi.mock('./returnToApp', async (original) => ({
  ...(await original<typeof import('./returnToApp')>()),
  returnToApp: vi.fn(),
}));

describe('the "/plaid/complete" route', () => {
  it('shows the completion page and sends the page back to the app', async () => {
    const router = createMemoryRouter(createRoutes(new SessionStore(() => Promise.resolve(null))), {
      initialEntries: ['/plaid/complete'],
    });
    render(<RouterProvider router={router} />);

    expect(await screen.findByRole('heading', { name: 'Bank connected' })).toBeVisible();
    expect(screen.getByText('You can close this tab and return to Fenmor.')).toBeVisible();
    const back = screen.getByRole('link', { name: 'Return to Fenmor' });
    expect(back).toHaveAttribute('href', 'fenmor://plaid/complete');
    expect(back).toHaveAttribute('data-kind', 'primary');
    // The hand-back runs in an effect, which may follow the first paint.
    await vi.waitFor(() => {
      expect(returnToApp).toHaveBeenCalledTimes(1);
    });
    expect(router.state.location.pathname).toBe('/plaid/complete');
  });

  it('says the bank was not connected when the link failed, and still hands back to the app', async () => {
    vi.mocked(returnToApp).mockClear();
    const router = createMemoryRouter(createRoutes(new SessionStore(() => Promise.resolve(null))), {
      initialEntries: ['/plaid/complete?status=failed'],
    });
    render(<RouterProvider router={router} />);

    expect(await screen.findByRole('heading', { name: 'Bank not connected' })).toBeVisible();
    expect(screen.queryByText('Bank connected')).toBeNull();
    expect(
      screen.getByText(
        "The bank connection didn't finish. You can close this tab and try again in Fenmor.",
      ),
    ).toBeVisible();
    expect(screen.getByRole('link', { name: 'Return to Fenmor' })).toHaveAttribute(
      'href',
      'fenmor://plaid/complete',
    );
    await vi.waitFor(() => {
      expect(returnToApp).toHaveBeenCalledTimes(1);
    });
  });
});
