import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Goals and the pool change the demo household: each test gets a fresh service.
const serviceUrl = serviceForEachTest();

const goals = (page: Page) => page.getByRole('list', { name: 'Goals' });
const goalNames = (page: Page) => goals(page).getByRole('heading').allTextContents();
/** The value of a summary figure, found by its caption. */
const figure = (page: Page, caption: string) =>
  page
    .locator('.savings-figure')
    .filter({ has: page.getByRole('term').getByText(caption, { exact: true }) })
    .getByRole('definition');

async function openSavings(page: Page) {
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/savings', { token });
  await expect(goals(page)).toBeVisible();
}

test('add, reorder and delete a goal', async ({ page }) => {
  test.slow();
  await openSavings(page);
  // The demo household's goals show every badge.
  expect(await goalNames(page)).toEqual(['Emergency fund', 'New roof', 'Japan trip', 'Sabbatical']);
  await expect(page.getByRole('listitem', { name: 'Emergency fund' })).toContainText('Funded');
  await expect(page.getByRole('listitem', { name: 'New roof' })).toContainText('Filling now');
  await expect(page.getByRole('listitem', { name: 'Japan trip' })).toContainText(
    /on pace for \w{3} \d{4} — needs/,
  );
  await expect(page.getByText('Pooled')).toBeVisible();
  await expectAccessible(page, 'savings');

  // Add.
  await page.getByRole('button', { name: '+ Add goal' }).click();
  const dialog = page.getByRole('dialog', { name: 'New goal' });
  await expect(dialog.getByRole('textbox', { name: 'Name' })).toBeFocused();
  await expectAccessible(page, 'savings, new goal');
  await dialog.getByRole('button', { name: 'Add goal' }).click();
  await expect(dialog.getByText('Give the goal a name.')).toBeVisible();
  await dialog.getByRole('textbox', { name: 'Name' }).fill('Boat');
  await dialog.getByRole('textbox', { name: 'Target', exact: true }).fill('$12,500.50');
  await dialog.getByRole('textbox', { name: 'Target date (optional)' }).fill('6/1/2030');
  await dialog.getByRole('button', { name: 'Add goal' }).click();
  await expect(page.locator('.toast', { hasText: 'Goal saved' })).toBeVisible();
  await expect(dialog).toBeHidden();
  const boat = page.getByRole('listitem', { name: 'Boat' });
  await expect(boat).toContainText('$12,500.50');
  await expect(boat).toContainText('wanted by Jun 2030');
  await expect(boat.getByRole('button', { name: 'Move Boat down' })).toBeDisabled();

  // Reorder: up twice, and it stays so after a reload.
  await boat.getByRole('button', { name: 'Move Boat up' }).click();
  await expect(page.locator('.toast', { hasText: 'Order saved' })).toBeVisible();
  await expect
    .poll(() => goalNames(page))
    .toEqual(['Emergency fund', 'New roof', 'Japan trip', 'Boat', 'Sabbatical']);
  await boat.getByRole('button', { name: 'Move Boat up' }).click();
  await expect
    .poll(() => goalNames(page))
    .toEqual(['Emergency fund', 'New roof', 'Boat', 'Japan trip', 'Sabbatical']);
  await page.reload();
  await expect
    .poll(() => goalNames(page))
    .toEqual(['Emergency fund', 'New roof', 'Boat', 'Japan trip', 'Sabbatical']);

  // Edit through the card's menu: the dialog starts from the goal.
  await page.getByRole('button', { name: 'Actions for Boat' }).click();
  await expectAccessible(page, 'savings, goal actions');
  await page.getByRole('menuitem', { name: 'Edit goal…' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit goal' });
  await expect(edit.getByRole('textbox', { name: 'Target', exact: true })).toHaveValue('12500.50');
  await edit.getByRole('textbox', { name: 'Name' }).fill('Sailboat');
  await edit.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByRole('listitem', { name: 'Sailboat' })).toBeVisible();

  // Delete.
  await page.getByRole('button', { name: 'Actions for Sailboat' }).click();
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete Sailboat?' });
  await expect(confirm).toContainText('The goal goes away. The money stays where it is.');
  await expectAccessible(page, 'savings, delete a goal');
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.locator('.toast', { hasText: 'Goal deleted' })).toBeVisible();
  await expect(page.getByRole('listitem', { name: 'Sailboat' })).toBeHidden();
  expect(await goalNames(page)).toEqual(['Emergency fund', 'New roof', 'Japan trip', 'Sabbatical']);
});

test('change the pool', async ({ page }) => {
  await openSavings(page);
  await expect(figure(page, 'Pooled')).toHaveText('$22,500.00');
  await page.getByRole('button', { name: /^2 of \d+$/ }).click();
  const dialog = page.getByRole('dialog', { name: 'Savings accounts' });
  await expect(dialog.getByText('Pick the accounts your goals draw from.')).toBeVisible();
  await expect(dialog.getByRole('checkbox', { name: /Rainy Day Savings/ })).toBeChecked();
  await expect(dialog.getByText('savings · ••1111')).toBeVisible();
  await expectAccessible(page, 'savings, pool');

  await dialog.getByRole('checkbox', { name: /Everyday Checking/ }).check();
  await dialog.getByRole('checkbox', { name: /12-Month CD/ }).uncheck();
  // $12,500.00 of savings and $4,823.15 of checking.
  await expect(dialog.getByText('$17,323.15')).toBeVisible();
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(page.locator('.toast', { hasText: 'Savings updated' })).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('button', { name: /^2 of \d+$/ })).toBeVisible();
  await expect(figure(page, 'Pooled')).toHaveText('$17,323.15');
  // Less in the pool: the roof gets less of it.
  await expect(page.getByRole('listitem', { name: 'New roof' })).toContainText('$7,323.15 of');
});
