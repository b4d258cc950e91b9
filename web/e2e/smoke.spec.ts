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
  // Everything the page's Content-Security-Policy refuses, from the first script on.
  await page.addInitScript(() => {
    const refused: string[] = [];
    Object.assign(window, { __refused: refused });
    document.addEventListener('securitypolicyviolation', (event) => {
      refused.push(`${event.effectiveDirective} ${event.blockedURI}`);
    });
  });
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
  await expect(page.getByRole('button', { name: 'Sign in' })).toBeVisible();
  const policy = await page
    .locator('meta[http-equiv="Content-Security-Policy"]')
    .getAttribute('content');
  expect(policy).toContain("script-src 'self' 'sha256-");
  expect(
    await page.evaluate(() => (window as unknown as { __refused: string[] }).__refused),
  ).toEqual([]);
});
