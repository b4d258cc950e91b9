import { expect, test } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient } from './support/client';
import { DEMO_INVITE, outboxLink, startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('signs up with an invite, confirms the address from the e-mail and signs in', async ({
  page,
}) => {
  // The strength dictionaries are fetched only once a password is typed.
  const scripts: string[] = [];
  page.on('request', (request) => {
    if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
  });
  await openClient(page, service.url, `/signup?invite=${DEMO_INVITE}`);
  await expect(page.getByRole('heading', { name: 'Create your account' })).toBeVisible();
  await expect(page.getByLabel('Invite code')).toHaveValue(DEMO_INVITE);
  const atStart = scripts.length;

  await page.getByLabel('Name').fill('Cleo Marsh');
  await page.getByLabel('Email').fill('demo@fenmor.local');
  await expect(page.getByText('This email already has an account.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Create account' })).toBeDisabled();
  await page.getByLabel('Email').fill('cleo@example.com');
  await expect(page.getByText('This email already has an account.')).toHaveCount(0);

  await page.getByLabel('Password', { exact: true }).fill('fenmorfenmor');
  await expect(page.getByText('Weak', { exact: true })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Create account' })).toBeDisabled();
  await expectAccessible(page, 'sign-up with the strength meter');
  expect(scripts.length).toBeGreaterThan(atStart);

  await page.getByLabel('Password', { exact: true }).fill('maplecanoe17');
  await expect(page.getByText('Good', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Create account' }).click();

  await expect(page.getByRole('heading', { name: 'Check your email' })).toBeVisible();
  await expect(
    page.getByText('Confirm cleo@example.com to finish setting up Fenmor.'),
  ).toBeVisible();

  const link = await outboxLink(service.url, 'cleo@example.com');
  expect(link.startsWith(`${clientOrigin()}/verify?token=`)).toBe(true);
  await page.goto(link);
  await expect(page.getByRole('heading', { name: 'Email verified' })).toBeVisible();
  await expect(page.getByText('Your address is confirmed.')).toBeVisible();
  await expectAccessible(page, 'e-mail verified');

  await page.getByRole('link', { name: 'Go to sign in' }).click();
  await page.getByLabel('Email address').fill('cleo@example.com');
  await page.getByLabel('Password', { exact: true }).fill('maplecanoe17');
  await page.getByRole('button', { name: 'Sign in' }).click();
  // Signed in: the demo invite is not a household's, so the frame asks for a household invite.
  await expect(page).toHaveURL(`${clientOrigin()}/`);
  await expect(
    page.getByRole('heading', { name: 'This account is not in a household' }),
  ).toBeVisible();
});
