// The tour a new account sees: walked through with the keyboard on the sample household, its
// demonstrations, completion kept by the service, and the replay from Settings.
import { readFileSync } from 'node:fs';
import { expect, test, type Browser, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient } from './support/client';
import { startOwnService } from './support/service';

const EMAIL = 'nell@example.com';
const PASSWORD = 'harbour-lantern-thistle-82';

const TITLES = [
  'Welcome to Fenmor',
  'Your net worth',
  'Recent activity',
  'Monthly insights',
  'Connect your bank',
  'Transactions',
  'Budgets',
  'Savings goals',
  'Debts',
  'Categories & rules',
  'Recurring',
  'Reports',
  'Monthly insights',
  "You're all set",
];
const WITHOUT_ANCHOR = new Set([1, 14]);

/**
 * A new account, the first of a service without the demo (made through the sign-up screen, its
 * address confirmed), and a session token for it.
 */
async function newAccount(
  browser: Browser,
  serviceUrl: string,
  outboxFile: string,
): Promise<string> {
  const page = await (await browser.newContext()).newPage();
  await openClient(page, serviceUrl, '/signup');
  await page.getByLabel('Name').fill('Nell');
  await page.getByLabel('Email').fill(EMAIL);
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByRole('button', { name: 'Create account' }).click();
  await expect(page.getByRole('heading', { name: 'Check your email' })).toBeVisible();
  const token = /[?&]token=([\w-]+)/.exec(readFileSync(outboxFile, 'utf8'))?.[1] ?? '';
  expect((await fetch(`${serviceUrl}/api/auth/verify-email?token=${token}`)).ok).toBe(true);
  const signIn = await fetch(`${serviceUrl}/api/auth/sign-in/email`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: EMAIL, password: PASSWORD }),
  });
  const session = signIn.headers.get('set-auth-token');
  if (!signIn.ok || !session) throw new Error(`sign-in answered ${String(signIn.status)}`);
  return session;
}

/** The app started again in a new window, signed in as the shell would keep it. */
async function startAgain(browser: Browser, serviceUrl: string, token: string, path = '/') {
  const page = await (await browser.newContext()).newPage();
  await openClient(page, serviceUrl, path, { token });
  return page;
}

const tourStep = (page: Page, index: number) =>
  page.locator(`[data-tour-overlay][data-step="${String(index)}"]`);

test('a new account walks the tour with the keyboard; writes stay in the client; it is not shown again', async ({
  page,
  browser,
}) => {
  test.setTimeout(240_000);
  const service = await startOwnService(clientOrigin());
  try {
    const writes: string[] = [];
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (request.method() !== 'GET' && url.pathname.startsWith('/api/plaid/'))
        writes.push(`${request.method()} ${url.pathname}`);
    });
    const token = await newAccount(browser, service.url, service.outboxFile);
    await openClient(page, service.url, '/', { token });

    const tour = page.getByRole('dialog', { name: 'Welcome to Fenmor' });
    await expect(tour).toBeVisible();
    await expect(tour.getByText('1 of 14')).toBeVisible();
    await expect(tour.getByRole('button', { name: 'Back' })).toHaveCount(0);
    await expect(tour.getByRole('button', { name: 'Next' })).toBeFocused();
    await expectAccessible(page, 'the tour panel', { include: '[data-tour-overlay]' });

    for (let index = 1; index <= 14; index++) {
      const step = tourStep(page, index);
      await expect(step).toBeVisible();
      await expect(page.getByRole('dialog', { name: TITLES[index - 1] })).toBeVisible();
      await expect(step.getByText(`${String(index)} of 14`)).toBeVisible();
      // Every anchored step finds its area on the sample household's screens.
      if (!WITHOUT_ANCHOR.has(index)) await expect(step.getByTestId('tour-frame')).toBeVisible();
      if (index === 6) {
        // The ledger shows the sample household, and the demonstration types into its search.
        await expect(page.getByRole('main').getByText('Blue Bottle Coffee').first()).toBeVisible();
        await expect(page.getByLabel('Search transactions')).toHaveValue('coffee');
      }
      if (index === 8) {
        // The demonstration opens the goal dialog; moving on closes it with its own Escape,
        // which does not skip the tour.
        await expect(page.getByTestId('tour-pointer')).toBeVisible();
        await expect(page.getByRole('dialog', { name: 'New goal' })).toBeVisible();
      }
      if (index === 9) await expect(page.getByRole('dialog', { name: 'New goal' })).toHaveCount(0);
      // A demonstration gives the focus back to the panel once it is done: Enter is the panel's.
      await expect(
        page.getByRole('dialog', { name: TITLES[index - 1] }).getByRole('button', { name: /^(Next|Done)$/ }),
      ).toBeFocused();
      await page.keyboard.press('Enter');
    }
    await expect(page.locator('[data-tour-overlay]')).toHaveCount(0);
    await expect(page).toHaveURL(`${clientOrigin()}/`);
    expect(writes).toEqual([]);

    // The service kept the completion: the tour does not come back.
    const again = await startAgain(browser, service.url, token);
    await expect(again.locator('[data-tour="net-worth"]')).toBeVisible();
    await expect(again.getByRole('heading', { name: 'Net Worth' })).toBeVisible();
    await expect(again.locator('[data-tour-overlay]')).toHaveCount(0);
  } finally {
    await service.stop();
  }
});

test('Back and Escape: Escape from the user skips, and the tour replays from Settings', async ({
  page,
  browser,
}) => {
  test.setTimeout(180_000);
  const service = await startOwnService(clientOrigin());
  try {
    const token = await newAccount(browser, service.url, service.outboxFile);
    await openClient(page, service.url, '/', { token });
    await expect(tourStep(page, 1)).toBeVisible();
    await page.keyboard.press('Enter');
    await expect(tourStep(page, 2)).toBeVisible();
    await page.getByRole('button', { name: 'Back' }).click();
    await expect(tourStep(page, 1)).toBeVisible();
    await expect(page).toHaveURL(`${clientOrigin()}/`);
    await page.keyboard.press('Escape');
    await expect(page.locator('[data-tour-overlay]')).toHaveCount(0);

    // Skipping counts as done: started again, the app shows no tour until it is asked for.
    const settings = await startAgain(browser, service.url, token, '/settings/profile');
    const replay = settings.getByRole('button', { name: 'Show the tour again' });
    await expect(replay).toBeVisible();
    await expect(settings.locator('[data-tour-overlay]')).toHaveCount(0);
    await replay.click();
    await expect(settings.getByRole('dialog', { name: 'Welcome to Fenmor' })).toBeVisible();
    await expect(settings).toHaveURL(`${clientOrigin()}/`);
    // The finale's way out: straight to the accounts.
    for (let index = 1; index < 14; index++) {
      await expect(tourStep(settings, index)).toBeVisible();
      await settings.keyboard.press('Enter');
    }
    await expect(tourStep(settings, 14)).toBeVisible();
    await expectAccessible(settings, 'the tour finale', { include: '[data-tour-overlay]' });
    await settings.getByRole('button', { name: 'Connect your first account' }).click();
    await expect(settings.locator('[data-tour-overlay]')).toHaveCount(0);
    await expect(settings).toHaveURL(`${clientOrigin()}/accounts`);
  } finally {
    await service.stop();
  }
});
