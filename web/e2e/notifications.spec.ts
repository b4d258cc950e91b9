import { expect, test } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Raising notifications and saving preferences change the demo household: a service per test.
const serviceUrl = serviceForEachTest();

test('the page, the drawer with its markdown, and preferences that last across sign-ins', async ({
  page,
}) => {
  test.slow();
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/notifications', { token });
  await expect(page.getByRole('heading', { name: 'Notifications', level: 1 })).toBeVisible();
  await expect(page.getByRole('region', { name: 'Today' })).toBeVisible();
  await expectAccessible(page, 'notifications page');

  await page.getByRole('button', { name: /^Product/ }).click();
  await page.getByRole('button', { name: /Notifications are here/ }).click();
  const drawer = page.getByRole('dialog', { name: 'Notifications are here' });
  await expect(drawer.getByRole('heading', { name: 'Stay on top of your money' })).toBeVisible();
  await expect(drawer.getByRole('button', { name: 'Open link' })).toBeVisible();
  await expect(drawer.locator('script')).toHaveCount(0);
  await expectAccessible(page, 'notification drawer', { include: '.side-panel' });
  await page.keyboard.press('Escape');
  await expect(drawer).toHaveCount(0);

  await page.getByTestId('main').getByRole('link', { name: 'Settings' }).click();
  const email = page.getByRole('switch', { name: 'Email for A bill is due soon' });
  await expect(email).toBeEnabled();
  await expect(email).toHaveAttribute('aria-checked', 'false');
  await email.click();
  await expect(page.locator('.toast', { hasText: 'Notification settings saved' })).toBeVisible();
  await expectAccessible(page, 'notification settings');

  const again = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/settings/notifications', { token: again });
  await expect(page.getByRole('switch', { name: 'Email for A bill is due soon' })).toHaveAttribute(
    'aria-checked',
    'true',
  );
});

test('a budget passed at the service rings the bell live, and read-all clears the badge', async ({
  page,
}) => {
  test.slow();
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  const api = async (method: string, path: string, body?: unknown) => {
    const response = await fetch(`${serviceUrl()}${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    expect(response.status, `${method} ${path}`).toBe(200);
    return response.json() as Promise<unknown>;
  };
  // The feed is connected once the service has acknowledged its Socket.IO handshake.
  const connected = new Promise<void>((done) => {
    page.on('websocket', (socket) => {
      if (!socket.url().includes('/api/notifications/socket')) return;
      socket.on('framereceived', ({ payload }) => {
        if (typeof payload === 'string' && payload.startsWith('40')) done();
      });
    });
  });
  await openClient(page, serviceUrl(), '/', { token });
  const bell = page.locator('.notification-bell-button');
  const { unreadCount: before } = (await api('GET', '/api/notifications?limit=1')) as { unreadCount: number };
  await expect(bell).toHaveAttribute('aria-label', `Notifications, ${String(before)} unread`);
  // The page has loaded its notifications and its feed is connected before the budget is passed.
  await connected;

  // A limit far below this month's spending in a category: the write that sets it passes the budget.
  const month = (await api('GET', '/api/plaid/budgets')) as {
    month: string;
    unbudgeted: { category: string | null; spentCents: number }[];
  };
  const spent = month.unbudgeted.find((entry) => entry.category !== null && entry.spentCents >= 1000);
  if (!spent) throw new Error('the demo month has no spending to budget');
  await api('PUT', '/api/plaid/budgets', {
    category: spent.category,
    month: month.month,
    limitCents: Math.floor(spent.spentCents / 2),
  });

  await expect(bell).toHaveAttribute('aria-label', `Notifications, ${String(before + 1)} unread`);
  await expect(page.getByRole('status').filter({ hasText: 'unread' })).toHaveText(
    `${String(before + 1)} unread notifications`,
  );
  const { items } = (await api('GET', '/api/notifications?limit=1')) as { items: { title: string }[] };
  expect(items[0]?.title).toMatch(/ budget exceeded$/);
  await bell.click();
  await expect(page.locator('.notification-list li').first()).toContainText(items[0]?.title ?? '');
  await page.getByRole('button', { name: 'Mark all read' }).click();
  await expect(bell).toHaveAttribute('aria-label', 'Notifications, 0 unread');
  await expect(page.locator('.notification-badge')).toHaveCount(0);
});
