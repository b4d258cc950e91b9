import { expect, test } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient } from './support/client';
import { DEMO_PASSWORD, outboxLink, startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('resets a forgotten password through the e-mailed link', async ({ page }) => {
  await openClient(page, service.url, '/login');
  await page.getByRole('link', { name: 'Forgot password?' }).click();
  await expect(page.getByRole('heading', { name: 'Reset your password' })).toBeVisible();
  await expectAccessible(page, 'reset request');
  await page.getByLabel('Email').fill('member@fenmor.local');
  await page.getByRole('button', { name: 'Send reset link' }).click();
  await expect(page.getByRole('heading', { name: 'Check your email' })).toBeVisible();
  await expect(page.getByText('A reset link is on its way to member@fenmor.local.')).toBeVisible();

  const link = await outboxLink(service.url, 'member@fenmor.local');
  expect(link.startsWith(`${clientOrigin()}/reset?token=`)).toBe(true);
  await page.goto(link);
  await expect(page.getByRole('heading', { name: 'Choose a new password' })).toBeVisible();
  await page.getByLabel('New password').fill('zebra-lamp-91');
  await expect(page.getByText('Strong', { exact: true })).toBeVisible();
  await expectAccessible(page, 'new password');
  await page.getByRole('button', { name: 'Change password' }).click();
  await expect(page.getByRole('heading', { name: 'Password changed' })).toBeVisible();

  // The old password no longer works; the new one does.
  await page.getByRole('link', { name: 'Go to sign in' }).click();
  await page.getByLabel('Email address').fill('member@fenmor.local');
  await page.getByLabel('Password', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page.getByRole('main').getByRole('alert')).toHaveText('Invalid email or password.');
  await page.getByLabel('Password', { exact: true }).fill('zebra-lamp-91');
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page).toHaveURL(`${clientOrigin()}/`);
  await expect(page.getByRole('button', { name: 'Account menu' })).toBeVisible();
});
