import { expect, test } from '@playwright/test';
import { signInToken } from './support/auth';
import { clientOrigin, openClient } from './support/client';
import { startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('a non-admin at "/admin" sees "Page not found" and finds the way back', async ({ page }) => {
  const token = await signInToken(service.url, 'demo@fenmor.local');
  await openClient(page, service.url, '/admin', { token });
  await expect(page.getByRole('heading', { name: 'Page not found' })).toBeVisible();
  await expect(page.getByText('This page does not exist.')).toBeVisible();
  await expect(page.getByTestId('admin-console')).toHaveCount(0);

  await page.getByRole('link', { name: 'Go to Fenmor' }).click();
  await expect(page.getByTestId('main')).toHaveAttribute('data-path', '/');
});

test('an admin with two-factor authentication gets the console area', async ({ page }) => {
  // The demo admin has two-factor authentication on (an admin without it sees the set-up
  // message; see the route tests).
  const token = await signInToken(service.url, 'admin@fenmor.local');
  await openClient(page, service.url, '/admin/users', { token });
  const console = page.getByTestId('admin-console');
  await expect(console).toBeVisible();
  await expect(console.getByRole('navigation', { name: 'Admin navigation' })).toBeVisible();
  await expect(console.getByRole('heading', { level: 1, name: 'Users' })).toBeVisible();
  // The way back to the app is there.
  await console.getByRole('link', { name: 'Back to app' }).click();
  await expect(page.getByTestId('main')).toHaveAttribute('data-path', '/');

  // The account menu offers the way in.
  await page.goto(`${clientOrigin()}/`);
  await page.getByRole('button', { name: 'Account menu' }).click();
  await page.getByRole('menuitem', { name: 'Admin' }).click();
  await expect(page).toHaveURL(`${clientOrigin()}/admin`);
  await expect(page.getByTestId('admin-console')).toBeVisible();
});
