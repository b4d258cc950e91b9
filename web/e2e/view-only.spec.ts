import { expect, test } from '@playwright/test';
import { signInToken } from './support/auth';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient } from './support/client';
import { startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('a view-only member sees the banner and a read-only area that covers new content', async ({
  page,
}) => {
  const token = await signInToken(service.url, 'viewer@fenmor.local');
  await openClient(page, service.url, '/transactions', { token });

  await expect(page.getByText('You have view-only access to this household.')).toBeVisible();
  const area = page.locator('main .read-only-area');
  await expect(area).toHaveAttribute('data-readonly', '');
  await expect(page.locator('.txn-row').first()).toBeVisible();
  await expectAccessible(page, "a viewer's read-only ledger");

  // Content that appears later (a row, a dialog) is covered as soon as it is there; writable
  // containers are left alone.
  await area.evaluate((root) => {
    root.insertAdjacentHTML(
      'beforeend',
      `<div role="dialog" aria-label="Later">
         <button data-kind="primary">Save</button>
         <button data-kind="danger">Delete</button>
         <button data-kind="secondary">Cancel</button>
         <div data-writes><input aria-label="Amount"></div>
         <div data-writable><button data-kind="primary">This month</button></div>
       </div>`,
    );
  });
  const dialog = page.getByRole('dialog', { name: 'Later' });
  await expect(dialog.getByRole('button', { name: 'Save' })).toBeDisabled();
  await expect(dialog.getByRole('button', { name: 'Delete' })).toBeDisabled();
  await expect(dialog.getByRole('button', { name: 'Cancel' })).toBeEnabled();
  await expect(dialog.getByRole('button', { name: 'This month' })).toBeEnabled();
  await expect(dialog.locator('[data-writes]')).toHaveAttribute('inert', '');
  // Inert: the field can be neither focused nor typed into.
  await dialog.getByRole('button', { name: 'Cancel' }).focus();
  await page.keyboard.press('Tab');
  await expect(page.getByLabel('Amount')).not.toBeFocused();

  // The settings pages are writable for everyone.
  await page.getByRole('link', { name: 'Settings' }).click();
  await expect(page).toHaveURL(`${clientOrigin()}/settings/profile`);
  await expect(page.locator('.settings')).toHaveAttribute('data-writable', '');
});

test('an editor gets neither the banner nor the rule', async ({ page }) => {
  const token = await signInToken(service.url, 'member@fenmor.local');
  await openClient(page, service.url, '/transactions', { token });
  await expect(page.getByRole('button', { name: 'The Demo Household' })).toBeVisible();
  await expect(page.getByText('You have view-only access to this household.')).toHaveCount(0);
  await expect(page.locator('main .read-only-area')).not.toHaveAttribute('data-readonly', '');
});
