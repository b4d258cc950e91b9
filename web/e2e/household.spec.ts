import { expect, test, type Browser, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { clientOrigin, openClient } from './support/client';
import { outboxLink, serviceForEachTest } from './support/service';

// Every test starts a service and two or three browser pages of its own.
test.describe.configure({ timeout: 150_000 });

// Every test changes the demo household.
const serviceUrl = serviceForEachTest();

/** A page of its own browser context, signed in as `email` and showing `path`. */
async function openAs(browser: Browser, email: string, path: string): Promise<Page> {
  const page = await (await browser.newContext()).newPage();
  await openClient(page, serviceUrl(), path, { token: await signInToken(serviceUrl(), email) });
  return page;
}

const row = (page: Page, text: string) =>
  page
    .getByRole('list', { name: 'Members and invites' })
    .getByRole('listitem')
    .filter({ hasText: text });

test('an invite goes out by e-mail and brings a new account into the household', async ({
  page,
  browser,
}) => {
  await openClient(page, serviceUrl(), '/settings/household', {
    token: await signInToken(serviceUrl(), 'demo@fenmor.local'),
  });
  await expect(row(page, 'Milo Member')).toContainText('Can edit');
  await expectAccessible(page, "the owner's household settings");

  await page.getByLabel('Email address').fill('cleo@example.com');
  await page.getByRole('combobox', { name: 'Access level' }).click();
  await expectAccessible(page, 'the access level list open');
  await page.getByRole('option', { name: 'Can edit' }).click();
  await page.getByRole('button', { name: 'Send invite' }).click();
  await expect(row(page, 'cleo@example.com')).toContainText(
    'Invited as an editor · expires in 7 days',
  );
  await expect(page.getByLabel('Email address')).toHaveValue('');

  // The invitee follows the e-mail's link to sign up, confirms the address and signs in.
  const invite = new URL(await outboxLink(serviceUrl(), 'cleo@example.com'));
  expect(invite.origin + invite.pathname).toBe(`${clientOrigin()}/signup`);
  const cleo = await (await browser.newContext()).newPage();
  await openClient(cleo, serviceUrl(), invite.pathname + invite.search);
  await expect(cleo.getByLabel('Invite code')).toHaveValue(invite.searchParams.get('invite') ?? '');
  await cleo.getByLabel('Name').fill('Cleo Marsh');
  await cleo.getByLabel('Email').fill('cleo@example.com');
  await cleo.getByLabel('Password', { exact: true }).fill('maplecanoe17');
  await expect(cleo.getByText('Good', { exact: true })).toBeVisible();
  await cleo.getByRole('button', { name: 'Create account' }).click();
  await expect(cleo.getByRole('heading', { name: 'Check your email' })).toBeVisible();

  await cleo.goto(await outboxLink(serviceUrl(), 'cleo@example.com'));
  await expect(cleo.getByRole('heading', { name: 'Email verified' })).toBeVisible();
  await cleo.getByRole('link', { name: 'Go to sign in' }).click();
  await cleo.getByLabel('Email address').fill('cleo@example.com');
  await cleo.getByLabel('Password', { exact: true }).fill('maplecanoe17');
  await cleo.getByRole('button', { name: 'Sign in' }).click();
  // A new account is offered the tour first.
  await cleo.getByRole('button', { name: 'Skip tour' }).click();

  await expect(cleo.getByRole('button', { name: 'The Demo Household' })).toBeVisible();
  await cleo.getByRole('link', { name: 'Settings' }).click();
  await cleo.getByRole('link', { name: 'Household' }).click();
  await expect(row(cleo, 'Cleo Marsh')).toContainText('(you)');
  await expect(row(cleo, 'Cleo Marsh')).toContainText('Can edit');
  await expect(cleo.getByRole('button', { name: 'Send invite' })).toHaveCount(0);
  await expectAccessible(cleo, "a member's household settings");

  // The owner's list follows once it loads again.
  await page.reload();
  await expect(row(page, 'Cleo Marsh')).toContainText('Can edit');
  await expect(row(page, 'cleo@example.com').filter({ hasText: 'Pending' })).toHaveCount(0);
});

test("a member made view-only finds their frame read-only at the service's first refusal", async ({
  page,
  browser,
}) => {
  const milo = await openAs(browser, 'member@fenmor.local', '/savings');
  await milo.getByRole('button', { name: '+ Add goal' }).click();
  const dialog = milo.getByRole('dialog');
  await dialog.getByLabel('Name').fill('New bikes');
  await dialog.getByLabel('Target', { exact: true }).fill('900');
  await expect(milo.getByText('You have view-only access to this household.')).toHaveCount(0);

  await openClient(page, serviceUrl(), '/settings/household', {
    token: await signInToken(serviceUrl(), 'demo@fenmor.local'),
  });
  await page.getByRole('button', { name: 'Change access of Milo Member' }).click();
  await expect(row(page, 'Milo Member')).toContainText('View only');

  // Milo's page still offers the write; the service refuses it, and the frame follows at once.
  await dialog.getByRole('button', { name: 'Add goal' }).click();
  await expect(milo.getByText("View-only members can't make changes.")).toBeVisible();
  await expect(milo.getByText('You have view-only access to this household.')).toBeVisible();
  await expect(milo.locator('main .read-only-area')).toHaveAttribute('data-readonly', '');
  await expect(dialog.getByRole('button', { name: 'Add goal' })).toBeDisabled();

  // Given edit access back, Milo's frame is writable again once it reloads the household.
  await page.getByRole('button', { name: 'Change access of Milo Member' }).click();
  await expect(row(page, 'Milo Member')).toContainText('Can edit');
  await milo.reload();
  await expect(milo.getByRole('button', { name: '+ Add goal' })).toBeEnabled();
  await expect(milo.getByText('You have view-only access to this household.')).toHaveCount(0);
});

test('the owner removes a member and hands the household over', async ({ page, browser }) => {
  await openClient(page, serviceUrl(), '/settings/household', {
    token: await signInToken(serviceUrl(), 'demo@fenmor.local'),
  });
  const vera = await openAs(browser, 'viewer@fenmor.local', '/settings/household');
  await expect(row(vera, 'Vera Viewer')).toContainText('(you)');

  await page.getByRole('button', { name: 'Remove Vera Viewer' }).click();
  const removal = page.getByRole('dialog', { name: 'Remove Vera Viewer?' });
  await expect(removal).toBeVisible();
  await expectAccessible(page, 'the removal question');
  await removal.getByRole('button', { name: 'Remove' }).click();
  await expect(row(page, 'Vera Viewer')).toHaveCount(0);

  // Vera's open session finds no household at its next request.
  await vera.reload();
  await expect(
    vera.getByRole('heading', { name: 'This account is not in a household' }),
  ).toBeVisible();

  await expect(
    page.getByText(
      'Makes Milo Member the owner and moves you to edit access. You cannot undo this yourself.',
    ),
  ).toBeVisible();
  await page.getByRole('combobox', { name: 'New owner' }).click();
  await page.getByRole('option', { name: 'Ada Admin' }).click();
  await page.getByRole('button', { name: 'Transfer…' }).click();
  const transfer = page.getByRole('dialog', { name: 'Transfer ownership?' });
  await expect(transfer).toContainText(
    'Ada Admin becomes the owner and you move to edit access. You cannot undo this yourself.',
  );
  await expectAccessible(page, 'the transfer question');
  await transfer.getByRole('button', { name: 'Transfer ownership' }).click();

  await expect(row(page, 'Ada Admin')).toContainText('Owner');
  await expect(row(page, 'Dana Demo')).toContainText('Can edit');
  await expect(page.getByRole('button', { name: 'Transfer…' })).toHaveCount(0);
  await expect(page.getByLabel('Household name')).toHaveCount(0);
  await expect(page.getByRole('button', { name: /^Change access of/ })).toHaveCount(0);
  await expectAccessible(page, 'household settings after the transfer');
});
