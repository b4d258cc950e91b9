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
