import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { expect, it, vi } from 'vitest';
import type { Transaction } from '../../money/transactions';
import DashboardPage from './DashboardPage';

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

const coffee: Transaction = {
  id: 't1',
  date: '2026-12-10',
  name: 'POS BLUE BOTTLE',
  merchantName: 'Blue Bottle Coffee',
  amountCents: -550,
  pending: false,
  accountId: 'chk',
  accountName: 'Everyday Checking',
  accountMask: '0000',
  accountType: 'depository',
  institutionName: 'First Platypus Bank',
  category: 'FOOD_AND_DRINK',
  userCategory: null,
  categoryDetailed: null,
  logoUrl: null,
  merchantKey: 'blue-bottle-coffee',
  splits: [],
  origin: 'PLAID',
  paired: false,
};

const answers: Record<string, unknown> = {
  '/api/plaid/items': [],
  '/api/plaid/manual/accounts': [],
  '/api/plaid/balances/history': { points: [], trackingSince: null },
};

it('keeps the page when an older search fails after a newer one, and names the search that found nothing', async () => {
  // Searches wait until the test answers them, by their text.
  const searches = new Map<string, (response: Response) => void>();
  vi.stubGlobal(
    'fetch',
    vi.fn((input: string | URL) => {
      const url = new URL(input);
      const search = url.searchParams.get('search');
      if (url.pathname === '/api/plaid/transactions') {
        if (search === null) return Promise.resolve(json({ rows: [coffee], total: 1 }));
        return new Promise<Response>((resolve) => searches.set(search, resolve));
      }
      const body = answers[url.pathname];
      return Promise.resolve(body === undefined ? json({ message: 'Not found' }, 404) : json(body));
    }),
  );
  render(
    <MemoryRouter>
      <DashboardPage />
    </MemoryRouter>,
  );
  const field = await screen.findByRole('searchbox', { name: 'Search recent activity' });
  await userEvent.type(field, 'ta');
  await userEvent.type(field, 'x  ');
  expect([...searches.keys()]).toEqual(['t', 'ta', 'tax']);

  searches.get('tax')?.(json({ rows: [], total: 0 }));
  expect(await screen.findByText('No transactions match “tax”.')).toBeVisible();
  searches.get('ta')?.(json({ message: 'Service unavailable' }, 503));
  searches.get('t')?.(json({ message: 'Service unavailable' }, 503));
  // The failed older answers come and go without touching the page.
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(screen.getByText('No transactions match “tax”.')).toBeVisible();
  expect(screen.getByRole('heading', { name: 'Recent Activity' })).toBeVisible();
  expect(screen.queryByText(/^error:/)).toBeNull();
});
