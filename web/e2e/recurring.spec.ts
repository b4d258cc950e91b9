import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

const serviceUrl = serviceForEachTest();
// Each test signs in, waits for the first stream detection and loads a heavy page: give a loaded machine room.
test.describe.configure({ timeout: 90_000 });
const toast = (page: Page, message: string) => page.locator('.toast', { hasText: message });

async function openRecurring(page: Page) {
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/recurring', { token });
  await expect(page.getByRole('heading', { name: 'Recurring', level: 1 })).toBeVisible({
    timeout: 30_000,
  });
  await expect(page.getByRole('region', { name: 'Next 30 days' })).toBeVisible();
}

async function setStatus(page: Page, status: string, date: string | null) {
  await page.getByRole('button', { name: 'Cancellation' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('combobox', { name: 'Status' }).click();
  await page.getByRole('option', { name: status }).click();
  if (date !== null) await dialog.getByLabel('Last charge expected').fill(date);
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(toast(page, `Marked as ${status.toLowerCase()}`)).toBeVisible();
  await expect(dialog).toBeHidden();
}

test('the recurring page, a stream and its cancellation dialog meet the accessibility bar', async ({
  page,
}) => {
  await openRecurring(page);
  await page
    .getByRole('region', { name: 'Streams' })
    .getByRole('button', { name: /Hulu/ })
    .first()
    .click();
  const detail = page.locator('.recurring-detail');
  await expect(detail.getByRole('heading', { name: 'Hulu' })).toBeVisible();
  await expect(detail.locator('.recurring-charge').first()).toBeVisible();
  await expect(detail.getByRole('heading', { name: 'Flags' })).toBeVisible();
  await expectAccessible(page, 'recurring, a stream shown');
  await page.getByRole('button', { name: 'Cancellation' }).click();
  await expect(page.getByRole('dialog')).toBeVisible();
  await expectAccessible(page, 'recurring, the cancellation dialog');
});

test('a stream marked cancelling, then cancelled', async ({ page }) => {
  await openRecurring(page);
  const index = page.getByRole('region', { name: 'Streams' });
  await index.getByRole('searchbox', { name: 'Search recurring streams' }).fill('NET');
  await expect(index.getByRole('button', { name: /Netflix/ })).toHaveCount(3);
  await index
    .getByRole('button', { name: /Netflix/ })
    .first()
    .click();
  const detail = page.locator('.recurring-detail');
  await expect(detail.getByRole('heading', { name: 'Netflix' })).toBeVisible();

  await setStatus(page, 'Cancelling', '2030-01-05');
  await expect(detail.locator('.badge-cancelling')).toHaveText('Cancelling');

  await setStatus(page, 'Cancelled', null);
  await expect(detail.locator('.badge-cancelled')).toHaveText('Cancelled');
  // Cancelled without charges since: gone from the index unless asked for.
  await expect(index.getByRole('button', { name: /Netflix/ })).toHaveCount(2);
  await index.getByRole('checkbox', { name: /cancelled or gone/ }).check();
  await expect(index.getByRole('button', { name: /Netflix/ })).toHaveCount(3);

  await index.getByRole('searchbox', { name: 'Search recurring streams' }).fill('nothing like it');
  await expect(index).toContainText('No stream matches “nothing like it”.');
});

test("a planned payment lowers the forecast's lowest balance", async ({ page }) => {
  await openRecurring(page);
  const forecast = page.getByRole('region', { name: 'Next 30 days' });
  await forecast.getByRole('combobox', { name: 'Forecast account' }).click();
  await page
    .getByRole('option', { name: 'First Platypus Bank · Everyday Checking ···0000' })
    .click();
  const balance = forecast.locator('.forecast-balance');
  const before = (await balance.textContent()) ?? '';

  await forecast.getByRole('button', { name: 'Plan a payment or deposit' }).click();
  const dialog = page.getByRole('dialog', { name: 'Plan a payment or deposit' });
  await dialog.getByLabel('Name').fill('Car repair');
  await dialog.getByLabel('Amount').fill('9000');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(toast(page, 'Forecast entry saved')).toBeVisible();
  await expect(balance).not.toHaveText(before);
  await expect(balance).toHaveClass(/negative/);
  await expect(forecast.getByRole('button', { name: 'Edit Car repair' })).toContainText('Planned');

  await forecast.getByRole('button', { name: 'Edit Car repair' }).click();
  await page
    .getByRole('dialog', { name: 'Car repair' })
    .getByRole('button', { name: 'Remove' })
    .click();
  await expect(toast(page, 'Forecast entry removed')).toBeVisible();
  await expect(balance).toHaveText(before);
});
