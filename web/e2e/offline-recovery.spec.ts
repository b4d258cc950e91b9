import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { signInToken } from './support/auth';
import { expectAccessible } from './support/a11y';
import { clientOrigin, openClient, shellCalls } from './support/client';
import { startService, type RunningService } from './support/service';

// A database file, so the session outlives the service's restart.
let dataDir: string;
let service: RunningService;
test.beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'fenmor-offline-'));
  service = await startService(clientOrigin(), join(dataDir, 'fenmor.db'));
});
test.afterAll(async () => {
  await service.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

test('the connection screen shows while the session is being checked', async ({ page }) => {
  // The session check is held until the screen has been looked at. The client gives up on a
  // check after 8000 ms (and shows the offline screen): that one timer is kept from starting.
  await page.addInitScript(() => {
    const setTimer = window.setTimeout.bind(window);
    window.setTimeout = ((handler: TimerHandler, delay?: number, ...rest: unknown[]) =>
      delay === 8000 ? 0 : setTimer(handler, delay, ...rest)) as typeof window.setTimeout;
  });
  let release = () => {};
  const held = new Promise<void>((resolve) => {
    release = resolve;
  });
  await page.route('**/api/auth/get-session', async (route) => {
    await held;
    await route.continue();
  });
  await openClient(page, service.url, '/accounts');
  const screen = page.getByTestId('connection');
  await expect(screen).toHaveAttribute('data-state', 'connecting');
  await expect(page.getByText('Establishing a connection…')).toBeVisible();
  await expectAccessible(page, 'connection screen');
  await expect(screen).toHaveAttribute('data-state', 'connecting');
  release();
  await expect(page).toHaveURL(`${clientOrigin()}/login`);
});

test('the offline screen waits for the service and opens the workspace when it is back', async ({
  page,
}) => {
  test.setTimeout(60_000);
  const token = await signInToken(service.url, 'demo@fenmor.local');
  await service.stop();

  await openClient(page, service.url, '/budgets', { token });
  const screen = page.getByTestId('connection');
  await expect(screen).toHaveAttribute('data-state', 'offline');
  await expect(
    page.getByRole('heading', { name: 'We can’t reach Fenmor right now.' }),
  ).toBeVisible();
  await expect(page.getByText(/^Next attempt in \d+ seconds$/)).toBeVisible();
  await expectAccessible(page, 'offline screen');

  // "Try again now" checks at once (the service is still away) and moves on to a longer wait.
  await page.getByRole('button', { name: 'Try again now' }).click();
  await expect(page.getByText('Next attempt in 4 seconds')).toBeVisible();

  await service.restart();
  await expect(page.getByTestId('main')).toHaveAttribute('data-path', '/budgets', {
    timeout: 30_000,
  });
  await expect(page.getByRole('button', { name: 'The Demo Household' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Account menu' })).toBeVisible();
  expect(page.url()).toBe(`${clientOrigin()}/budgets`);
  // Still the same session: the stored token was never cleared.
  expect((await shellCalls(page)).map((c) => c.cmd)).not.toContain('clear_session_token');
});
