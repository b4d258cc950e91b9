import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Every test adds accounts to the demo household: each gets a fresh service.
const serviceUrl = serviceForEachTest();

async function openAccounts(page: Page) {
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/accounts', { token });
  await expect(page.getByRole('region', { name: 'First Platypus Bank' })).toBeVisible();
}

const netWorth = (page: Page) => page.locator('.accounts-net-worth-value');
const toast = (page: Page, message: string) => page.locator('.toast', { hasText: message });
const dialog = (page: Page, name: string) => page.getByRole('dialog', { name, exact: true });

test('a property with a value and a secured loan changes equity and net worth', async ({
  page,
}) => {
  test.slow();
  await openAccounts(page);
  await expect(netWorth(page)).toHaveText('$215,892.44');

  await page.getByRole('button', { name: 'Add account', exact: true }).click();
  await page.getByRole('menuitem', { name: /Add manually/ }).click();
  const wizard = dialog(page, 'New account');
  await expect(wizard).toContainText('Step 1 of 2');
  await expectAccessible(page, 'new-account wizard, kinds');
  await wizard.getByRole('button', { name: 'Property' }).click();
  await expect(wizard).toContainText('Step 1 of 3');
  await wizard.locator('[data-demo="manual-next"]').click();
  await expect(wizard.getByLabel('Name', { exact: true })).toBeFocused();
  await wizard.getByLabel('Name', { exact: true }).fill('Lake Cabin');
  await wizard.getByLabel('Current value', { exact: true }).fill('250000');
  await wizard.getByLabel('Value date', { exact: true }).fill('3/4/2026');
  await wizard.getByLabel('City', { exact: true }).click();
  await expect(wizard.getByLabel('Value date', { exact: true })).toHaveValue('2026-03-04');
  await wizard.getByLabel('City', { exact: true }).fill('Duluth');
  await expectAccessible(page, 'new-account wizard, details');

  // The calendar of the date field.
  await wizard.getByRole('button', { name: 'Open the calendar' }).first().click();
  await expect(page.getByRole('dialog', { name: 'Calendar' })).toContainText('March 2026');
  await expectAccessible(page, 'date field calendar');
  await page.getByRole('button', { name: '2026-03-05' }).click();
  await expect(wizard.getByLabel('Value date', { exact: true })).toHaveValue('2026-03-05');

  await wizard.getByRole('button', { name: 'Next' }).click();
  await expect(wizard).toContainText('Step 3 of 3');
  await wizard.getByLabel('Something secures it', { exact: true }).check();
  await wizard.getByRole('button', { name: "The lender isn't connected" }).click();
  await wizard.getByLabel('Loan name', { exact: true }).fill('Cabin Loan');
  await wizard.getByLabel('Balance owed', { exact: true }).fill('100000');
  await wizard.getByLabel('APR', { exact: true }).fill('6.25%');
  await wizard.getByRole('button', { name: 'Add account' }).click();
  await expect(wizard.getByRole('alert')).toHaveText('Enter a valid APR, like 6.25.');
  await wizard.getByLabel('APR', { exact: true }).fill('6.25');
  await expectAccessible(page, 'new-account wizard, secured');
  await wizard.getByRole('button', { name: 'Add account' }).click();
  await expect(toast(page, 'Account added')).toBeVisible();
  await expect(wizard).toBeHidden();

  // $250,000 of property less $100,000 owed: net worth up by $150,000.
  await expect(netWorth(page)).toHaveText('$365,892.44');
  const property = page.getByRole('region', { name: 'Property', exact: true });
  await expect(property.getByRole('list', { name: 'Secured by Lake Cabin' })).toContainText(
    /Cabin Loan\s*6\.25% APR\s*-\$100,000\.00/,
  );
  await expect(property.getByRole('list', { name: 'Secured by Lake Cabin' })).toContainText(
    /Equity\s*\$150,000\.00/,
  );

  // The panel: a new value raises the equity.
  await property.getByRole('button', { name: /^Lake Cabin/ }).click();
  const panel = dialog(page, 'Lake Cabin');
  await expect(panel.getByRole('button', { name: 'Close' })).toBeFocused();
  await expect(panel.getByRole('region', { name: 'Secured by' })).toContainText('Cabin Loan');
  await panel.getByLabel('New value', { exact: true }).fill('260000');
  await panel.getByRole('button', { name: 'Update value' }).click();
  await expect(toast(page, 'Balance updated')).toBeVisible();
  await expect(panel.getByRole('button', { name: /^Edit the value from / })).toHaveCount(2);
  await expectAccessible(page, 'manual account panel, value history');

  // The debt picker offers the household's debts; the loan already linked is left out.
  await panel.getByRole('button', { name: 'Link a debt' }).click();
  const picker = dialog(page, 'Link a debt');
  await expect(picker.getByRole('button', { name: 'Cancel' })).toBeFocused();
  await expect(picker.getByRole('button', { name: /Platypus Rewards Card/ })).toBeVisible();
  await expect(picker.getByRole('button', { name: /^Cabin Loan/ })).toHaveCount(0);
  await expectAccessible(page, 'debt picker');
  await picker.getByRole('button', { name: 'Cancel' }).click();
  await expect(picker).toBeHidden();

  // The delete question, dismissed; checked once the earlier toasts are gone, since one fading
  // out mid-check has too little contrast by design.
  await expect(page.locator('.toast')).toHaveCount(0);
  await panel.getByRole('button', { name: 'Delete Lake Cabin' }).click();
  const question = dialog(page, 'Delete Lake Cabin?');
  await expect(question).toContainText(
    "This also deletes every transaction and value entry recorded for Lake Cabin. This can't be undone.",
  );
  await expectAccessible(page, 'manual account delete confirmation');
  await question.getByRole('button', { name: 'Cancel' }).click();
  await expect(question).toBeHidden();

  await panel.getByRole('button', { name: 'Close' }).click();
  await expect(netWorth(page)).toHaveText('$375,892.44');
  await expect(property.getByRole('list', { name: 'Secured by Lake Cabin' })).toContainText(
    /Equity\s*\$160,000\.00/,
  );
});

test('a cash transaction recorded by hand shows in the ledger', async ({ page }) => {
  test.slow();
  await openAccounts(page);
  const cash = page.getByRole('region', { name: 'Cash', exact: true });
  await cash.getByRole('button', { name: /^Wallet Cash/ }).click();
  const panel = dialog(page, 'Wallet Cash');
  await expect(panel.getByRole('heading', { name: 'Transactions' })).toBeVisible();
  await expect(panel.getByRole('button', { name: /^Edit Farmers Market/ }).first()).toBeVisible();
  await expectAccessible(page, 'manual account panel, register');

  await panel.getByLabel('Name', { exact: true }).fill('Lemonade stand');
  await panel.getByLabel('Amount', { exact: true }).fill('12.50');
  await panel.getByRole('button', { name: 'Add transaction' }).click();
  await expect(toast(page, 'Transaction added')).toBeVisible();
  await expect(panel.getByRole('button', { name: 'Edit Lemonade stand' })).toBeVisible();
  await expect(panel.getByLabel('Name', { exact: true })).toHaveValue('');
  await panel.getByRole('button', { name: 'Close' }).click();
  // $180.00 less $12.50.
  await expect(cash.getByRole('button', { name: /^Wallet Cash/ })).toContainText('$167.50');

  await page.getByRole('link', { name: 'Transactions', exact: true }).click();
  await expect(page.getByText('Lemonade stand')).toBeVisible();

  // The account filter offers the wallet under "Manual"; the ledger narrowed to it holds only
  // its hand-recorded transactions, the new one among them.
  await page.getByRole('combobox', { name: 'Filter by account' }).click();
  await page
    .getByRole('group', { name: 'Manual' })
    .getByRole('option', { name: 'Wallet Cash', exact: true })
    .click();
  await expect(page.getByRole('combobox', { name: 'Filter by account' })).toHaveText('Wallet Cash');
  await expect(page.locator('.txn-body')).not.toHaveAttribute('data-loading', '');
  const accounts = page.locator('li.txn-row .txn-account');
  await expect(accounts.first()).toBeVisible();
  for (const account of await accounts.allInnerTexts())
    expect(account).toBe('Manual · Wallet Cash');
  await expect(
    page.locator('li.txn-row', { hasText: 'Lemonade stand' }).locator('.txn-manual'),
  ).toHaveText('Manual');
  await expect(page.locator('li.txn-row', { hasText: 'Farmers Market' }).first()).toBeVisible();
});
