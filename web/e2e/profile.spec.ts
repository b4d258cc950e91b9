import { expect, test, type Page } from '@playwright/test';
import { Secret, TOTP } from 'otpauth';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { clientOrigin, openClient } from './support/client';
import { DEMO_PASSWORD, serviceForEachTest } from './support/service';

// Each test starts its own service and signs in with scrypt on a shared machine.
test.setTimeout(90_000);
const serviceUrl = serviceForEachTest();
const MEMBER = 'member@fenmor.local';

async function openProfile(page: Page) {
  const token = await signInToken(serviceUrl(), MEMBER);
  await openClient(page, serviceUrl(), '/settings/profile', { token });
  await expect(page.getByRole('heading', { name: 'Two-factor authentication' })).toBeVisible();
}

/** A small real PNG picture (3 × 2 pixels of one colour). */
const TINY_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACAQMAAACnuvRZAAAABGdBTUEAALGPC/xhBQAAACBjSFJNAAB6JgAAgIQAAPoAAACA6AAAdTAAAOpgAAA6mAAAF3CculE8AAAABlBMVEU6e9X///+fsCNjAAAAAWJLR0QB/wIt3gAAAAd0SU1FB+oMDhA0GgRKoYsAAAAMSURBVAjXY2BgYAAAAAQAASc0JwoAAAAldEVYdGRhdGU6Y3JlYXRlADIwMjYtMTItMTRUMTY6NTI6MjYrMDA6MDBVlPaSAAAAJXRFWHRkYXRlOm1vZGlmeQAyMDI2LTEyLTE0VDE2OjUyOjI2KzAwOjAwJMlOLgAAAABJRU5ErkJggg==',
  'base64',
);

test('the profile page and its picture editor pass the accessibility checks in both themes', async ({ page }) => {
  await openProfile(page);
  await expect(page.getByText('Email verified')).toBeVisible();
  await expectAccessible(page, 'profile page');

  await page.getByLabel('Profile picture', { exact: true }).setInputFiles({
    name: 'me.png',
    mimeType: 'image/png',
    buffer: TINY_PNG,
  });
  const editor = page.getByRole('dialog', { name: 'Edit profile picture' });
  await expect(editor.getByRole('button', { name: 'Save picture' })).toBeEnabled();
  await expectAccessible(page, 'picture editor');
  // Escape closes it and the focus goes back to the picture button.
  await page.keyboard.press('Escape');
  await expect(editor).toBeHidden();
  await expect(page.getByRole('button', { name: 'Upload profile picture' })).toBeFocused();
});

test('a picture is uploaded with its framing and shows in the header; bad files are refused', async ({ page }) => {
  await openProfile(page);
  const chooser = page.getByLabel('Profile picture', { exact: true });

  await chooser.setInputFiles({ name: 'huge.png', mimeType: 'image/png', buffer: Buffer.alloc(5_242_881) });
  await expect(page.getByText('Choose a picture smaller than 5 MB.')).toBeVisible();
  await chooser.setInputFiles({ name: 'fake.png', mimeType: 'image/png', buffer: Buffer.from('not a picture') });
  await expect(page.getByText('This picture could not be read. Please choose another image.')).toBeVisible();
  await expect(page.getByRole('dialog')).toBeHidden();

  await chooser.setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: TINY_PNG });
  const editor = page.getByRole('dialog', { name: 'Edit profile picture' });
  const crop = editor.getByRole('img', { name: 'Picture crop preview' });
  await crop.focus();
  await editor.getByRole('button', { name: 'Zoom in' }).click();
  await expect(editor.getByText('1.10×')).toBeVisible();
  await crop.press('Home');
  await expect(editor.getByText('1.00×')).toBeVisible();
  await editor.getByRole('button', { name: 'Save picture' }).click();
  await expect(page.getByText('Photo updated')).toBeVisible();
  await expect(editor).toBeHidden();

  // The header's avatar shows the service's picture, and the picture loads.
  const avatar = page.getByRole('button', { name: 'Account menu' }).locator('img');
  await expect(avatar).toHaveAttribute('src', new RegExp(`^${serviceUrl()}/api/profile/pictures/`));
  await expect.poll(() => avatar.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);

  // With a picture, the button opens a menu; "Remove picture" takes it away.
  await page.getByRole('button', { name: 'Profile picture options' }).press('ArrowUp');
  await expect(page.getByRole('menuitem', { name: 'Remove picture' })).toBeFocused();
  await page.getByRole('menuitem', { name: 'Remove picture' }).click();
  await expect(page.getByText('Photo removed')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Upload profile picture' })).toBeVisible();
  await expect(avatar).toHaveCount(0);
});

test('two-step sign-in is turned on with a code from the QR code’s key, then asked for at sign-in', async ({ page }) => {
  await openProfile(page);
  await page.getByRole('button', { name: 'Turn on 2FA…' }).click();
  const password = page.getByLabel('Confirm your password to get started', { exact: true });
  await password.fill('not the password');
  await page.getByRole('button', { name: 'Turn on 2FA', exact: true }).click();
  await expect(page.getByText('Incorrect password.')).toBeVisible();
  await password.fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Turn on 2FA', exact: true }).click();

  await expect(page.getByRole('img', { name: 'QR code for your authenticator app' })).toHaveAttribute('width', '168');
  await expectAccessible(page, 'two-step setup');
  const secret = (await page.getByTestId('totp-secret').textContent()) ?? '';
  const totp = new TOTP({ secret: Secret.fromBase32(secret) });
  await page.getByLabel('Verification code').fill('000000');
  await page.getByRole('button', { name: 'Verify and turn on' }).click();
  await expect(page.getByText('Invalid verification code.')).toBeVisible();
  await page.getByLabel('Verification code').fill(totp.generate());
  await page.getByRole('button', { name: 'Verify and turn on' }).click();
  await expect(page.getByText('Two-factor enabled')).toBeVisible();
  await expect(page.getByRole('list', { name: 'Backup codes' }).getByRole('listitem')).toHaveCount(10);
  await page.getByRole('button', { name: 'Done' }).click();
  await expect(page.getByText('On', { exact: true })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Turn off 2FA…' })).toBeVisible();

  await page.getByRole('button', { name: 'Account menu' }).click();
  await page.getByRole('menuitem', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login/);
  await page.getByLabel('Email address').fill(MEMBER);
  await page.getByLabel('Password', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page.getByRole('heading', { name: 'Two-step verification' })).toBeVisible();
  // The code that turned it on is used up; the next time step's code is accepted.
  const next = totp.generate({ timestamp: Date.now() + 30_000 });
  await page.getByLabel('Verification code').fill(next);
  await page.getByRole('button', { name: 'Verify' }).click();
  await expect(page).toHaveURL(`${clientOrigin()}/`);
});
