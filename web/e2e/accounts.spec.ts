import { expect, test, type Locator, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { emitShellEvent, openClient, shellCalls } from './support/client';
import { serviceForEachTest } from './support/service';

// Every test gets a freshly seeded service: several of them change the demo household.
const serviceUrl = serviceForEachTest();

async function openAccounts(page: Page, email = 'demo@fenmor.local') {
  const token = await signInToken(serviceUrl(), email);
  await openClient(page, serviceUrl(), '/accounts', { token });
  await expect(page.getByRole('region', { name: 'First Platypus Bank' })).toBeVisible();
}

const card = (page: Page, name: string) => page.getByRole('region', { name, exact: true });
const toast = (page: Page, message: string) => page.locator('.toast', { hasText: message });

/** The address the page asked the shell's bank-link window to open, the latest one. */
async function linkWindowUrl(page: Page): Promise<string> {
  let url = '';
  await expect
    .poll(async () => {
      const calls = (await shellCalls(page)).filter((c) => c.cmd === 'open_link_window');
      const last = calls.at(-1)?.args.url;
      url = typeof last === 'string' ? last : '';
      return url;
    })
    .not.toBe('');
  return url;
}

async function chooseFromMenu(button: Locator, item: string) {
  await button.click();
  await button.page().getByRole('menuitem', { name: item }).click();
}

test('the demo household: net worth, institutions with their status, accounts and manual groups', async ({
  page,
}) => {
  // Three accessibility checks of the whole page.
  test.slow();
  await openAccounts(page);

  const header = page.locator('.accounts-header');
  await expect(header).toContainText('Net Worth');
  await expect(header).toContainText('$215,892.44');
  await expect(header).toContainText('$538,176.64 assets · -$322,284.20 debts');
  await expect(header).toContainText('Across 17 accounts · 6 institutions');

  const expected: [string, string, string][] = [
    ['First Platypus Bank', 'Active', 'Sync Now'],
    ['Tartan Credit Union', 'Reconnect required', 'Reconnect'],
    ['Houndstooth Investments', 'Expires in 6 days', 'Reconnect'],
    ['Gingham Savings', 'Expires soon', 'Reconnect'],
    ['Paisley Card Services', 'Revoked', 'Reconnect'],
    ['Herringbone Bank', 'New accounts available', 'Add accounts'],
  ];
  await expect(page.locator('section.acct-card .acct-card-title')).toHaveText([
    ...expected.map(([name]) => name),
    'Cash',
    'Property',
    'Vehicles',
    'Crypto',
    'Loans',
    'Other',
  ]);
  for (const [name, status, action] of expected) {
    await expect(card(page, name).locator('.acct-status')).toHaveText(status);
    await expect(card(page, name).getByRole('button', { name: action, exact: true })).toBeEnabled();
  }

  // Assets and debts in one institution: two sub-sections with their totals; a debt is negative.
  const platypus = card(page, 'First Platypus Bank');
  await expect(platypus.getByRole('region', { name: 'Assets' })).toContainText('$17,323.15');
  await expect(platypus.getByRole('region', { name: 'Debts' })).toContainText('-$684.20');
  await expect(platypus.getByRole('button', { name: /Platypus Rewards Card/ })).toContainText(
    'Credit Card · ····3333',
  );
  await expect(card(page, 'Houndstooth Investments')).toContainText('No value recorded');

  // A row opens its details.
  const checking = platypus.getByRole('button', { name: /Everyday Checking/ });
  await checking.click();
  await expect(checking).toHaveAttribute('aria-expanded', 'true');
  await expect(platypus.locator('.acct-details')).toHaveText(
    /Type\s*Cash · Checking\s*Available\s*\$4,743\.15\s*Pending Hold\s*\$80\.00\s*Account Number\s*····0000/,
  );
  await expectAccessible(page, 'accounts, expanded');

  // Manual groups below the divider, with the details summary, secured debts and equity.
  await expect(page.locator('.accounts-divider')).toHaveText('Manual');
  const property = card(page, 'Property');
  await expect(property.getByRole('button', { name: 'Add Property' })).toBeVisible();
  await expect(property).toContainText('41 Maple Street, Springfield, IL 62704');
  await expect(property.locator('.acct-secured')).toHaveText([
    /Home Mortgage\s*6\.12% APR\s*-\$312,400\.00/,
    /Equity\s*\$112,600\.00/,
  ]);
  await expect(card(page, 'Vehicles')).toContainText('2019 · Honda · CR-V · SUV');
  // The add button names one account of the kind.
  await expect(card(page, 'Vehicles').getByRole('button', { name: 'Add Vehicle' })).toBeVisible();
  await expect(card(page, 'Vehicles').locator('.acct-secured').first()).toContainText('5.49% APR');

  // Collapsing is remembered across a reload; "Collapse all" takes the remaining institutions.
  const toggle = card(page, 'Tartan Credit Union').getByRole('button', {
    name: /Tartan Credit Union/,
    expanded: true,
  });
  await toggle.click();
  await expect(card(page, 'Tartan Credit Union').getByText('Share Checking')).toBeHidden();
  await page.reload();
  await expect(
    card(page, 'Tartan Credit Union').getByRole('button', { name: /Tartan/, expanded: false }),
  ).toBeVisible();
  await page.getByRole('button', { name: 'Collapse all' }).click();
  await expect(page.getByRole('button', { name: 'Expand all' })).toBeVisible();
  await expect(platypus.getByRole('button', { name: /Everyday Checking/ })).toBeHidden();
  // Manual cards are not part of it.
  await expect(property.getByText('Maple Street House')).toBeVisible();
  await expectAccessible(page, 'accounts, collapsed');

  const addAccount = page.getByRole('button', { name: 'Add account', exact: true });
  await addAccount.click();
  await expect(page.getByRole('menuitem', { name: /Add manually/ })).toBeVisible();
  await expectAccessible(page, 'the add-account menu');
  await page.keyboard.press('Escape');
  await expect(addAccount).toBeFocused();
});

test('Sync All reports the institutions that could not sync and reloads the lists', async ({
  page,
}) => {
  await openAccounts(page);
  const requests: string[] = [];
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith('/api/plaid/')) requests.push(`${request.method()} ${path}`);
  });

  await page.getByRole('button', { name: 'Sync All', exact: true }).click();
  const failure = toast(page, "Couldn't complete that");
  await expect(failure).toContainText("2 of 6 institutions couldn't sync");
  await expect(page.getByRole('button', { name: 'Sync All', exact: true })).toBeEnabled();

  const syncs = requests.filter((r) => /^POST \/api\/plaid\/items\/[^/]+\/sync$/.test(r));
  expect(syncs).toHaveLength(6);
  const lastSync = requests.findLastIndex((r) => r.endsWith('/sync'));
  expect(requests.slice(lastSync)).toEqual(
    expect.arrayContaining(['GET /api/plaid/items', 'GET /api/plaid/manual/accounts']),
  );
});

test('resync and disconnect ask first; disconnecting removes the card', async ({ page }) => {
  await openAccounts(page);

  const platypus = card(page, 'First Platypus Bank');
  await chooseFromMenu(
    platypus.getByRole('button', { name: 'More account actions' }),
    'Resync history',
  );
  const resync = page.getByRole('dialog', { name: 'Resync First Platypus Bank history?' });
  await expect(resync).toContainText(
    'This refetches every transaction from your bank, which takes longer than a normal sync. Your notes, categories and hidden flags are kept.',
  );
  await expectAccessible(page, 'a confirmation dialog');
  await resync.getByRole('button', { name: 'Resync', exact: true }).click();
  await expect(toast(page, 'Full resync complete')).toBeVisible();

  const paisley = card(page, 'Paisley Card Services');
  await chooseFromMenu(
    paisley.getByRole('button', { name: 'More account actions' }),
    'Disconnect institution',
  );
  const question = page.getByRole('dialog', { name: 'Disconnect Paisley Card Services?' });
  await expect(question).toContainText(
    'Its 1 account and their transactions and balance history will be removed from Fenmor.',
  );
  // Cancel leaves everything as it was.
  await question.getByRole('button', { name: 'Cancel' }).click();
  await expect(question).toBeHidden();
  await expect(paisley).toBeVisible();

  await chooseFromMenu(
    paisley.getByRole('button', { name: 'More account actions' }),
    'Disconnect institution',
  );
  await question.getByRole('button', { name: 'Disconnect', exact: true }).click();
  await expect(toast(page, 'Bank removed')).toBeVisible();
  await expect(question).toBeHidden();
  await expect(paisley).toHaveCount(0);
  await expect(page.locator('.accounts-header')).toContainText(
    'Across 16 accounts · 5 institutions',
  );
});

test('Reconnect and Add accounts report a failed bank link', async ({ page, context }) => {
  await openAccounts(page);

  // The bank-link window cannot open.
  await page.evaluate(() => {
    window.__FENMOR_DOUBLE__?.answer('open_link_window', () => {
      throw new Error('the window could not be created');
    });
  });
  const tartan = card(page, 'Tartan Credit Union');
  await tartan.getByRole('button', { name: 'Reconnect', exact: true }).click();
  await expect(toast(page, 'Reconnect failed')).toContainText('Bank link failed');
  await expect(tartan.getByRole('button', { name: 'Reconnect', exact: true })).toBeEnabled();

  // The hosted page's "Fail" ends the session as failed.
  await page.evaluate(() => {
    window.__FENMOR_DOUBLE__?.answer('open_link_window', () => null);
  });
  const herringbone = card(page, 'Herringbone Bank');
  await herringbone.getByRole('button', { name: 'Add accounts', exact: true }).click();
  await expect(herringbone.getByRole('button', { name: 'Adding…', exact: true })).toBeDisabled();
  // Every institution card waits while the relink runs.
  await expect(
    card(page, 'First Platypus Bank').getByRole('button', { name: 'Sync Now', exact: true }),
  ).toBeDisabled();
  await expect(
    page.getByText('Plaid is open in a separate window.', { exact: false }),
  ).toBeVisible();

  const hosted = await context.newPage();
  await hosted.goto(await linkWindowUrl(page));
  await expect(hosted).toHaveTitle('Connect a bank');
  await hosted.getByRole('button', { name: 'Fail' }).click();
  await hosted.waitForURL(/\/plaid\/complete/);
  await emitShellEvent(page, 'plaid-link-complete', null);

  await expect(toast(page, 'Add accounts failed')).toContainText('Bank link failed');
  await expect(
    herringbone.getByRole('button', { name: 'Add accounts', exact: true }),
  ).toBeEnabled();
  await expect(
    page.getByText('Plaid is open in a separate window.', { exact: false }),
  ).toBeHidden();
});

test('a new bank link completed on the hosted page adds the institution', async ({
  page,
  context,
}) => {
  await openAccounts(page);

  await chooseFromMenu(
    page.getByRole('button', { name: 'Add account', exact: true }),
    'Connect with Plaid',
  );
  await expect(
    page.getByText('Plaid is open in a separate window.', { exact: false }),
  ).toBeVisible();

  const hosted = await context.newPage();
  await hosted.goto(await linkWindowUrl(page));
  await hosted.getByRole('radio', { name: 'Summit Card Co.' }).check();
  await hosted.getByRole('button', { name: 'Connect' }).click();
  await hosted.waitForURL(/\/plaid\/complete/);
  // The shell sees the completion address, tells the page and closes its window.
  await emitShellEvent(page, 'plaid-link-complete', null);

  await expect(toast(page, 'Bank linked')).toBeVisible();
  const summit = card(page, 'Summit Card Co.');
  await expect(summit).toContainText('Summit Rewards Card');
  await expect(page.locator('.accounts-header')).toContainText(
    'Across 18 accounts · 7 institutions',
  );
  await expect(
    page.getByText('Plaid is open in a separate window.', { exact: false }),
  ).toBeHidden();
});

test("a viewer's page shows everything and lets nothing be changed", async ({ page }) => {
  await openAccounts(page, 'viewer@fenmor.local');
  await expect(page.getByText('You have view-only access to this household.')).toBeVisible();

  await expect(page.getByRole('button', { name: 'Add account', exact: true })).toBeDisabled();
  await expect(page.getByRole('button', { name: 'Sync All', exact: true })).toHaveAttribute(
    'inert',
    '',
  );
  const actions = page.locator('.acct-card-actions');
  await expect(actions).toHaveCount(12);
  for (const container of await actions.all()) {
    await expect(container).toHaveAttribute('inert', '');
  }
  const deletes = page.locator('.acct-row-delete');
  await expect(deletes).toHaveCount(6);
  for (const button of await deletes.all()) {
    await expect(button).toHaveAttribute('inert', '');
  }
  // Inert controls cannot take the focus.
  await deletes.first().focus();
  await expect(deletes.first()).not.toBeFocused();
  await page.getByRole('button', { name: 'Sync All', exact: true }).focus();
  await expect(page.getByRole('button', { name: 'Sync All', exact: true })).not.toBeFocused();

  // Reading stays possible: cards fold and rows open.
  const platypus = card(page, 'First Platypus Bank');
  await platypus.getByRole('button', { name: /Everyday Checking/ }).click();
  await expect(platypus.locator('.acct-details')).toContainText('Account Number');
  await page.getByRole('button', { name: 'Collapse all' }).click();
  await expect(page.getByRole('button', { name: 'Expand all' })).toBeVisible();
});
