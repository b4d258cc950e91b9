import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '../app/ui/Toast';
import NotificationsPage from './NotificationsPage';
import { NotificationsProvider } from './NotificationsProvider';
import type { AppNotification, NotificationList } from './types';

vi.mock('./feed', () => ({ openFeed: () => () => undefined }));

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

const budget: AppNotification = {
  id: 'b-1',
  kind: 'BUDGET_EXCEEDED',
  title: 'Dining budget exceeded',
  body: '$120.00 of $100.00 spent in March 2026.',
  createdAt: new Date().toISOString(),
  readAt: null,
  detail: { markdown: 'You spent **$20.00** more than planned.' },
};

/** Answers every list with the budget notification (unread or read as it stands), and 404 for other ids. */
function service() {
  const requests: string[] = [];
  let read = false;
  vi.stubGlobal(
    'fetch',
    vi.fn((input: string | URL, init?: RequestInit) => {
      const url = new URL(input);
      requests.push(`${init?.method ?? 'GET'} ${url.pathname}${url.search}`);
      if (init?.method === 'POST') {
        read = true;
        return Promise.resolve(json({}));
      }
      if (url.pathname !== '/api/notifications') return Promise.resolve(json({ message: 'That notification does not exist.' }, 404));
      const unread = url.searchParams.get('unread') === '1';
      const items = unread && read ? [] : [{ ...budget, readAt: read ? '2026-03-05T00:00:00Z' : null }];
      const answer: NotificationList = {
        items,
        unreadCount: read ? 0 : 1,
        nextCursor: null,
        counts: { bank: unread ? 0 : 2, budgets: unread && read ? 0 : 1, bills: 0, household: 0, product: unread ? 0 : 3 },
      };
      return Promise.resolve(json(answer));
    }),
  );
  return requests;
}

function Address() {
  const location = useLocation();
  return <output aria-label="address">{location.pathname + location.search}</output>;
}

function renderAt(path: string) {
  render(
    <ToastProvider>
      <MemoryRouter initialEntries={[path]}>
        <NotificationsProvider>
          <Routes>
            <Route path="/notifications" element={<NotificationsPage />} />
            <Route path="*" element={null} />
          </Routes>
          <Address />
        </NotificationsProvider>
      </MemoryRouter>
    </ToastProvider>,
  );
}

describe('the notifications page', () => {
  it('lowers the unread and the group count when a row is opened under "Unread" and "Budgets", and opens it', async () => {
    const requests = service();
    renderAt('/notifications');
    await userEvent.click(await screen.findByRole('button', { name: /^Unread · 1$/ }));
    await userEvent.click(screen.getByRole('button', { name: /^Budgets/ }));
    expect(screen.getByRole('button', { name: /^Budgets/ })).toHaveAttribute('aria-pressed', 'true');
    await vi.waitFor(() => {
      expect(requests).toContain('GET /api/notifications?unread=1&group=budgets&limit=20');
    });
    const today = await screen.findByRole('region', { name: 'Today' });
    await userEvent.click(within(today).getByRole('button', { name: /Dining budget exceeded/ }));
    expect(await screen.findByRole('dialog', { name: 'Dining budget exceeded' })).toHaveTextContent('You spent $20.00 more than planned.');
    expect(screen.getByRole('button', { name: /^Unread · 0$/ })).toBeVisible();
    expect(screen.getByRole('button', { name: /^Budgets/ })).toHaveTextContent('Budgets 0');
    expect(requests).toContain('POST /api/notifications/read');
  });

  it('opens the notification named in the address, or says it cannot, and drops "open" from the address', async () => {
    service();
    renderAt('/notifications?open=unknown');
    expect(await screen.findByText("Couldn't open that notification")).toBeVisible();
    expect(screen.getByText('That notification does not exist.')).toBeVisible();
    expect(screen.getByLabelText('address')).toHaveTextContent(/^\/notifications$/);
  });
});
