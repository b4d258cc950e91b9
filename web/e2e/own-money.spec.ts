// A household of one's own: the service started without the demo, the first account created
// without an invite, and a cash account filled from a bank's CSV with a column mapping.
import { readFileSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient } from './support/client';
import { startOwnService } from './support/service';

const EMAIL = 'ada@example.com';
const PASSWORD = 'lantern-orchard-quill-47';

// The bank's layout: the balance first, then the day, the payee and the amount.
const BANK_CSV = [
  'Balance,Day,Payee,Value',
  '1000.00,04/01/2027,"Corner Grocer, Main St",(61.07)',
  '938.93,04/02/2027,Blue Heron Coffee,-4.50',
  '934.43,04/02/2027,Blue Heron Coffee,-4.50',
  '2434.43,04/03/2027,ACME PAYROLL,"1,500.00"',
  '0,not a day,Broken row,1.00',
].join('\r\n');

/** Picks `option` in the drop-down select named `label` inside `scope`. */
async function choose(page: Page, label: string, option: string) {
  await page.getByRole('combobox', { name: label, exact: true }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

test('a household of my own, filled from my bank file', async ({ page }) => {
  test.setTimeout(180_000);
  const service = await startOwnService(clientOrigin());
  try {
    // The first account needs no invite and founds the household.
    await openClient(page, service.url, '/signup');
    await expect(page.getByText('This is the first account here')).toBeVisible();
    await expect(page.getByLabel('Invite code')).toHaveCount(0);
    await page.getByLabel('Name').fill('Ada');
    await page.getByLabel('Email').fill(EMAIL);
    await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page.getByRole('button', { name: 'Create account' }).click();
    await expect(page.getByRole('heading', { name: 'Check your email' })).toBeVisible();

    // The confirmation link is in the private outbox file.
    const token = /[?&]token=([\w-]+)/.exec(readFileSync(service.outboxFile, 'utf8'))?.[1];
    expect(token).toBeTruthy();
    expect((await fetch(`${service.url}/api/auth/verify-email?token=${token ?? ''}`)).ok).toBe(
      true,
    );

    await page.goto(`${clientOrigin()}/login`);
    await page.getByLabel('Email').fill(EMAIL);
    await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    // A new account is offered the tour first.
    await page.getByRole('button', { name: 'Skip tour' }).click();
    await page.getByRole('link', { name: 'Accounts' }).first().click();

    // A cash account, filled from the file once it is added.
    await page.getByRole('button', { name: 'Add account', exact: true }).click();
    await page.getByRole('menuitem', { name: /Add manually/ }).click();
    const wizard = page.getByRole('dialog', { name: 'New account' });
    await wizard.getByRole('button', { name: 'Cash' }).click();
    await wizard.getByRole('button', { name: 'Next' }).click();
    await wizard.getByLabel('Name').fill('Everyday checking');
    await wizard.getByLabel('Opening balance').fill('1061.07');
    await wizard.getByLabel('Opening date').fill('2027-03-31');
    await wizard.getByLabel(/Fill it from a bank file next/).check();
    await wizard.getByRole('button', { name: 'Add account' }).click();

    const dialog = page.getByRole('dialog', { name: 'Import transactions into Everyday checking' });
    await dialog
      .getByLabel('Bank file')
      .setInputFiles({ name: 'checking.csv', mimeType: 'text/csv', buffer: Buffer.from(BANK_CSV) });
    await expect(dialog.getByRole('region', { name: "The file's first lines" })).toContainText(
      'Corner Grocer, Main St',
    );
    await choose(page, 'Date', 'Column 2: Day');
    await choose(page, 'Description', 'Column 3: Payee');
    await choose(page, 'Amount', 'Column 4: Value');
    await expectAccessible(page, 'the import dialog: columns');
    await dialog.getByRole('button', { name: 'Preview' }).click();

    await expect(dialog.getByText('4 new, from')).toBeVisible();
    await expect(dialog).toContainText('Line 6 has a date');
    await expectAccessible(page, 'the import dialog: preview');
    await dialog.getByRole('button', { name: 'Import 4 transactions' }).click();
    await expect(page.getByText('Transactions imported')).toBeVisible();
    await expect(dialog).toBeHidden();

    // The rows are in the ledger and on the dashboard.
    await page.getByRole('link', { name: 'Transactions' }).first().click();
    await expect(page.getByText('Corner Grocer, Main St').first()).toBeVisible();
    await expect(page.getByText('Blue Heron Coffee')).toHaveCount(2);
    await page.getByRole('link', { name: 'Dashboard' }).first().click();
    await expect(page.getByText('Everyday checking').first()).toBeVisible();
    await expect(page.getByText('ACME PAYROLL').first()).toBeVisible();
  } finally {
    await service.stop();
  }
});
