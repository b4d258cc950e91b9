import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Saving a limit changes the demo household: each test gets a fresh service.
const serviceUrl = serviceForEachTest();

const monthName = (offset: number) => {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth() + offset, 1).toLocaleString('en-US', {
    month: 'long',
    year: 'numeric',
  });
};

async function openBudgets(page: Page) {
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/budgets', { token });
  await expect(page.getByRole('article').first()).toBeVisible();
}

test('set and change a limit, step back a month and return', async ({ page }) => {
  test.slow();
  await openBudgets(page);
  await expect(page.getByText(monthName(0))).toBeVisible();
  // The demo month has a card in every state.
  await expect(page.locator('article[data-state="over"]')).toHaveCount(1);
  await expect(page.locator('article[data-state="ahead"]').first()).toBeVisible();
  await expect(page.locator('article[data-state="on-pace"]').first()).toBeVisible();
  await expectAccessible(page, 'budgets');

  // Change a card's limit.
  const food = page.getByRole('article', { name: 'Food and drink' });
  await food.getByRole('button', { name: 'Edit limit for Food and drink' }).click();
  const limit = page.getByRole('textbox', { name: 'Limit' });
  await expect(limit).toBeFocused();
  await expectAccessible(page, 'budgets, limit editor');
  await limit.fill('0');
  await limit.press('Enter');
  await expect(page.getByText('Enter an amount above zero')).toBeVisible();
  await limit.fill('$5,000');
  await limit.press('Enter');
  await expect(page.locator('.toast', { hasText: 'Budget saved' })).toBeVisible();
  await expect(food.getByRole('button', { name: 'Edit limit for Food and drink' })).toHaveText(
    'of $5,000.00',
  );
  await expect(food).not.toHaveAttribute('data-state', 'over');

  // Set a limit for an unbudgeted category.
  await page.getByRole('button', { name: 'Set a limit for Travel' }).click();
  await page.getByRole('textbox', { name: 'Limit' }).fill('900');
  await page.getByRole('textbox', { name: 'Limit' }).press('Enter');
  await expect(page.getByRole('article', { name: 'Travel' })).toContainText('of $900.00');
  await expect(page.getByRole('button', { name: 'Set a limit for Travel' })).toBeHidden();

  // Back a month: the limits hold there too; "This month" returns and drops the month from the address.
  await page.getByRole('button', { name: 'Previous month' }).click();
  await expect(page.getByText(monthName(-1))).toBeVisible();
  await expect(page).toHaveURL(/[?&]month=\d{4}-\d{2}/);
  await expect(page.getByRole('button', { name: 'This month' })).toBeEnabled();
  await expect(page.getByText('Day', { exact: true })).toBeHidden();
  await page.getByRole('button', { name: 'This month' }).click();
  await expect(page.getByText(monthName(0))).toBeVisible();
  await expect(page).not.toHaveURL(/month=/);
  await expect(page.getByRole('article', { name: 'Travel' })).toContainText('of $900.00');

  // "View all" opens the ledger on the card's category and month.
  const viewAll = page
    .getByRole('article', { name: 'Food and drink' })
    .getByRole('link', { name: /^View all \d+$/ });
  await viewAll.click();
  await expect(page).toHaveURL(
    /\/transactions\?category=FOOD_AND_DRINK&from=\d{4}-\d{2}-01&to=\d{4}-\d{2}-\d{2}/,
  );
});

test('a new budget through "+ Add budget"', async ({ page }) => {
  await openBudgets(page);
  await page.getByRole('button', { name: '+ Add budget' }).click();
  await expect(page.getByText('Budget a category')).toBeVisible();
  await expectAccessible(page, 'budgets, category picker');
  await page.getByPlaceholder('New category').fill('Gifts');
  await page.getByRole('button', { name: 'Next', exact: true }).click();
  const limit = page.getByRole('textbox', { name: 'Limit' });
  await expect(limit).toBeFocused();
  await limit.fill('75');
  await limit.press('Enter');
  const gifts = page.getByRole('article', { name: 'Gifts' });
  await expect(gifts).toContainText('of $75.00');
  await expect(gifts).toContainText('No transactions yet');
});
