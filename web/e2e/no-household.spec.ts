import { expect, test } from '@playwright/test';
import { signInToken } from './support/auth';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient, shellCalls } from './support/client';
import { startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('an account in no household sees its page and signs out', async ({ page }) => {
  const token = await signInToken(service.url, 'nohousehold@fenmor.local');
  await openClient(page, service.url, '/accounts', { token });

  await expect(
    page.getByRole('heading', { name: 'This account is not in a household' }),
  ).toBeVisible();
  await expect(page.getByText(/Ask the person who invited you to send a new invite/)).toBeVisible();
  await expect(page.getByTestId('main')).toHaveCount(0);
  await expectAccessible(page, 'no household');

  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(`${clientOrigin()}/login`);
  expect((await shellCalls(page)).map((c) => c.cmd)).toContain('clear_session_token');

  // The session is over at the service too.
  const answer = await fetch(`${service.url}/api/auth/get-session`, {
    headers: { authorization: `Bearer ${token}` },
  });
  expect(((await answer.json()) as { user: unknown }).user).toBeNull();
});
