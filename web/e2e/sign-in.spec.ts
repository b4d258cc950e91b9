import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient, shellCalls } from './support/client';
import { DEMO_PASSWORD, startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

async function submitSignIn(page: Page, email: string, password: string) {
  await page.getByLabel('Email address').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign in' }).click();
}

test('signs in with a password and opens the frame on "/"', async ({ page }) => {
  await openClient(page, service.url, '/login');
  await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
  await expectAccessible(page, 'sign-in');
  await submitSignIn(page, 'demo@fenmor.local', DEMO_PASSWORD);

  await expect(page).toHaveURL(`${clientOrigin()}/`);
  await expect(page.getByRole('button', { name: 'Account menu' })).toBeVisible();
  // The session token went to the shell's credential store.
  expect((await shellCalls(page)).map((call) => call.cmd)).toContain('write_session_token');
});

test("a wrong password shows the service's message and keeps the form filled", async ({ page }) => {
  await openClient(page, service.url, '/login');
  await submitSignIn(page, 'demo@fenmor.local', 'not-the-password');

  await expect(page.getByRole('main').getByRole('alert')).toHaveText('Invalid email or password.');
  await expect(page).toHaveURL(`${clientOrigin()}/login`);
  await expect(page.getByLabel('Email address')).toHaveValue('demo@fenmor.local');
  await expect(page.getByLabel('Password', { exact: true })).toHaveValue('not-the-password');
});

test('an unconfirmed address gets the resend line', async ({ page }) => {
  await openClient(page, service.url, '/login');
  await submitSignIn(page, 'unverified@fenmor.local', DEMO_PASSWORD);

  await expect(page.getByRole('main').getByRole('alert')).toHaveText(
    'Confirm your email address to sign in.',
  );
  await page.getByRole('button', { name: 'Resend verification email' }).click();
  await expect(page.getByText('Verification email sent.')).toBeVisible();
  await expect(page.getByRole('button', { name: /^Resend in (30|29)s$/ })).toBeDisabled();
  await expectAccessible(page, 'sign-in with an error and the resend line');
});

test('says "You are offline." while the browser has no network', async ({ page, context }) => {
  await openClient(page, service.url, '/login');
  await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
  await expect(page.getByText('You are offline.')).toHaveCount(0);
  await context.setOffline(true);
  await expect(page.getByText('You are offline.')).toBeVisible();
  await context.setOffline(false);
  await expect(page.getByText('You are offline.')).toHaveCount(0);
});
