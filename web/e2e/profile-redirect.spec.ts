import { expect, test } from '@playwright/test';
import { signInToken } from './support/auth';
import { clientOrigin, emitShellEvent, openClient } from './support/client';
import { startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('"/profile" lands on "/settings/profile" without a history entry of its own', async ({
  page,
}) => {
  const token = await signInToken(service.url, 'demo@fenmor.local');
  await openClient(page, service.url, '/accounts', { token });
  await expect(page.getByTestId('main')).toHaveAttribute('data-path', '/accounts');
  const before = await page.evaluate(() => history.length);

  // The native menu's "navigate" goes to "/profile", which replaces itself at once.
  await emitShellEvent(page, 'menu', { action: 'navigate', to: '/profile' });
  await expect(page).toHaveURL(`${clientOrigin()}/settings/profile`);
  await expect(page.getByRole('link', { name: 'Profile' })).toHaveAttribute('aria-current', 'page');
  expect(await page.evaluate(() => history.length)).toBe(before + 1);

  // One step back leaves the app's previous page, not "/profile".
  await page.goBack();
  await expect(page).toHaveURL(`${clientOrigin()}/accounts`);
  await expect(page.getByTestId('main')).toHaveAttribute('data-path', '/accounts');
});
