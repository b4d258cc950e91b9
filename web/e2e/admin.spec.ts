import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Every test changes what the console shows (invites, sessions, releases): a service per test.
const serviceUrl = serviceForEachTest();

async function openConsole(page: Page, path: string): Promise<void> {
  const token = await signInToken(serviceUrl(), 'admin@fenmor.local');
  await openClient(page, serviceUrl(), path, { token });
  await expect(page.getByRole('navigation', { name: 'Admin navigation' })).toBeVisible();
}

const toast = (page: Page, text: string | RegExp) => page.locator('.toast', { hasText: text });

test('every console page meets the accessibility bar in both themes', async ({ page }) => {
  // Eleven screens, each checked twice.
  test.setTimeout(300_000);
  await openConsole(page, '/admin');
  const nav = page.getByRole('navigation', { name: 'Admin navigation' });
  for (const [link, heading] of [
    ['Overview', 'Overview'],
    ['Invites', 'Invites'],
    ['Waitlist', 'Waitlist'],
    ['Users', 'Users'],
    ['Households', 'Households'],
    ['Releases', 'Releases'],
    ['System health', 'System health'],
  ] as const) {
    await nav.getByRole('link', { name: link, exact: true }).click();
    await expect(page.getByRole('heading', { level: 1, name: heading })).toBeVisible();
    await expect(nav.getByRole('link', { name: link, exact: true })).toHaveAttribute('aria-current', 'page');
    await expect(page.locator('.admin-table-wrap').first()).toBeVisible();
    await expectAccessible(page, `admin ${link}`);
  }

  await nav.getByRole('link', { name: 'Releases' }).click();
  await page.getByRole('link', { name: 'New release' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText(/^\d{4}\.\d{2}\.\d{2}/);
  await expectAccessible(page, 'admin new release');

  await nav.getByRole('link', { name: 'Invites' }).click();
  await page.getByRole('button', { name: 'New invite' }).click();
  await expect(page.getByRole('heading', { name: 'Send an invite' })).toBeVisible();
  await expectAccessible(page, 'admin new invite');

  await nav.getByRole('link', { name: 'Users' }).click();
  // "j" with no row selected opens the first.
  const firstRow = page.getByRole('table', { name: 'Users' }).getByRole('row').nth(1);
  await expect(firstRow).toBeVisible();
  await page.keyboard.press('j');
  await expect(firstRow).toHaveAttribute('data-selected', '');
  await expect(page.getByRole('complementary').getByRole('heading', { name: 'Actions', exact: true })).toBeVisible();
  await expectAccessible(page, 'admin user drawer');

  // An unknown sub-path falls back to the overview.
  await page.goto(page.url().replace(/\/admin\/.*$/, '/admin/nothing-here'));
  await expect(page.getByRole('heading', { level: 1, name: 'Overview' })).toBeVisible();
});

test('invites the next people on the waitlist', async ({ page }) => {
  test.slow();
  await openConsole(page, '/admin/waitlist');
  const invite = page.getByRole('button', { name: /^Invite next \d+$/ });
  await expect(invite).toBeVisible();
  const n = Number((await invite.textContent())?.replace(/\D/g, ''));
  await invite.click();
  await expect(toast(page, `Invited ${String(n)}.`)).toBeVisible();
  // The demo has ten waiting: all of them are invited now.
  expect(n).toBe(10);
  await expect(page.getByText('Nobody is waiting.')).toBeVisible();
  await page.getByRole('button', { name: /^Invited/ }).click();
  await expect(page).toHaveURL(/status=invited/);
  await expect(page.getByRole('table', { name: 'Invited' })).toContainText('ivan.petrov@example.com');
});

test('views the app as a user, read-only, and stops', async ({ page, context }) => {
  test.slow();
  await openConsole(page, '/admin/users');
  await page.getByRole('searchbox', { name: 'Search name, email or user ID' }).fill('demo@fenmor.local');
  await expect(page).toHaveURL(/q=demo%40fenmor\.local/);
  const table = page.getByRole('table', { name: 'Users' });
  await table.getByRole('button', { name: /demo@fenmor\.local/ }).click();
  await expect(page).toHaveURL(/id=/);
  const userId = new URL(page.url()).searchParams.get('id') ?? '';
  const drawer = page.getByRole('complementary');
  await expect(drawer.getByRole('heading', { name: 'Actions', exact: true })).toBeVisible();
  const started = page.waitForResponse('**/api/auth/admin/impersonate-user');
  await drawer.getByRole('button', { name: 'View', exact: true }).click();
  const answer = await started;
  expect(answer.ok()).toBe(true);
  await expect(page).toHaveURL(/\/$/);

  // The shell's stand-in starts every page load from the token it was installed with, so the
  // viewing session is opened in a page of its own, as the shell would after the reload.
  const viewToken = (await answer.allHeaders())['set-auth-token'] ?? '';
  expect(viewToken).not.toBe('');
  const viewer = await context.newPage();
  await openClient(viewer, serviceUrl(), '/', { token: viewToken });
  await expect(viewer.getByText('Viewing as demo@fenmor.local · read-only')).toBeVisible();
  const stopped = viewer.waitForResponse('**/api/auth/admin/stop-impersonating');
  await viewer.getByRole('button', { name: 'Stop' }).click();
  expect((await stopped).ok()).toBe(true);
  await expect(viewer).toHaveURL(new RegExp(`/admin/users\\?id=${userId}$`));

  // The console records both ends of the view on the user.
  const check = await context.newPage();
  const again = await signInToken(serviceUrl(), 'admin@fenmor.local');
  await openClient(check, serviceUrl(), `/admin/users?id=${userId}`, { token: again });
  const recent = check.getByRole('complementary').getByRole('region', { name: 'Recent admin actions' });
  await expect(recent).toContainText('Impersonation stopped');
  await expect(recent).toContainText('Impersonation started');
});

test('publishes a release that reaches a signed-in user live', async ({ page, browser }) => {
  test.slow();
  const userContext = await browser.newContext();
  const userPage = await userContext.newPage();
  const userToken = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(userPage, serviceUrl(), '/', { token: userToken });
  await expect(userPage.getByTestId('main')).toBeVisible();

  await openConsole(page, '/admin/releases/new');
  const version = page.getByLabel('Version', { exact: true });
  await expect(version).toHaveValue(/^\d{4}\.\d{2}\.\d{2}/);
  await page.getByLabel('Title', { exact: true }).fill('Faster sync');
  await page.getByLabel('Notes', { exact: true }).fill('# Faster sync\n\nBanks now sync **twice** as fast.');
  const preview = page.getByRole('region', { name: 'What users see' });
  await expect(preview.getByRole('heading', { name: 'Faster sync' }).first()).toBeVisible();
  await expect(preview.getByText('Banks now sync twice as fast.').last()).toBeVisible();

  const publish = page.getByRole('button', { name: /^Publish to \d+ users$/ });
  await expect(publish).toBeEnabled();
  await publish.click();
  const dialog = page.getByRole('dialog');
  await expect(dialog).toContainText('Users who already have this version are skipped.');
  await dialog.getByRole('button', { name: 'Publish release' }).click();
  await expect(toast(page, /^Published to \d+ users/)).toBeVisible();
  await expect(page).toHaveURL(/\/admin\/releases$/);
  await expect(page.getByRole('table', { name: 'Releases' })).toContainText('Faster sync');
  expect(await page.evaluate(() => localStorage.getItem('fenmor:release-draft'))).toBeNull();

  // The signed-in user hears of it without reloading.
  await userPage.getByRole('button', { name: /Notifications/ }).first().click();
  await expect(userPage.getByRole('button', { name: /Faster sync/ }).first()).toBeVisible();
  await userContext.close();
});
