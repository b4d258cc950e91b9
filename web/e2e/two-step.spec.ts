import { expect, test, type Page } from '@playwright/test';
import { Secret, TOTP } from 'otpauth';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient } from './support/client';
import {
  DEMO_PASSWORD,
  DEMO_TOTP_SECRET,
  startService,
  type RunningService,
} from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

/** Signs the two-step demo account in with its password, up to the second step. */
async function firstStep(page: Page) {
  await openClient(page, service.url, '/login');
  await page.getByLabel('Email address').fill('admin@fenmor.local');
  await page.getByLabel('Password', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page.getByRole('heading', { name: 'Two-step verification' })).toBeVisible();
  await expect(page).toHaveURL(`${clientOrigin()}/login`);
}

test('signs in with the code of the authenticator', async ({ page }) => {
  await firstStep(page);
  const field = page.getByLabel('Verification code');
  await expect(field).toBeFocused();
  await expectAccessible(page, 'second step');

  // "Back to sign in" keeps the e-mail; signing in again leads back to the second step.
  await page.getByRole('button', { name: 'Back to sign in' }).click();
  await expect(page.getByLabel('Email address')).toHaveValue('admin@fenmor.local');
  await page.getByRole('button', { name: 'Sign in' }).click();

  const code = new TOTP({ secret: Secret.fromBase32(DEMO_TOTP_SECRET) }).generate();
  await page.getByLabel('Verification code').fill(code);
  await page.getByRole('button', { name: 'Verify' }).click();
  await expect(page).toHaveURL(`${clientOrigin()}/`);
  await expect(page.getByRole('button', { name: 'Account menu' })).toBeVisible();
});

test('a backup code signs in once only', async ({ browser }) => {
  const [backup] = service.backupCodes();
  expect(backup).toBeTruthy();

  for (const attempt of ['first', 'second']) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await firstStep(page);
    await page.getByRole('button', { name: 'Use a backup code instead' }).click();
    await expect(page.getByText('Enter one of your backup codes.')).toBeVisible();
    await page.getByLabel('Backup code').fill(backup ?? '');
    await page.getByRole('button', { name: 'Verify' }).click();
    if (attempt === 'first') {
      await expect(page).toHaveURL(`${clientOrigin()}/`);
      await expect(page.getByRole('button', { name: 'Account menu' })).toBeVisible();
    } else {
      await expect(page.getByRole('main').getByRole('alert')).toHaveText('Invalid backup code.');
      await expect(page).toHaveURL(`${clientOrigin()}/login`);
    }
    await context.close();
  }
});
