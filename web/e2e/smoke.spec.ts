import { expect, test } from '@playwright/test';
import { clientOrigin, openClient } from './support/client';
import { startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('the client boots in Chromium on the shell stand-in and reaches the service', async ({
  page,
}) => {
  await openClient(page, service.url, '/accounts');
  await expect(page).toHaveTitle('Fenmor');
  await expect(page.locator('html')).toHaveAttribute('data-platform', 'desktop');
  // Boot asks the shell for the session token and sets the window icon; wait for both calls.
  const calls = () =>
    page.evaluate(() =>
      (
        window as unknown as { __FENMOR_DOUBLE__: { calls: { cmd: string }[] } }
      ).__FENMOR_DOUBLE__.calls.map((c) => c.cmd),
    );
  await expect
    .poll(calls)
    .toEqual(expect.arrayContaining(['read_session_token', 'set_theme_icon']));
  // The page's origin may call the service with credentials (a CORS refusal
  // would reject the fetch).
  const status = await page.evaluate(async (origin) => {
    const r = await fetch(`${origin}/api/health`, { credentials: 'include' });
    return r.status;
  }, service.url);
  expect(status).toBe(200);
});
