import { expect, test } from '@playwright/test';
import { signInToken } from './support/auth';
import { clientOrigin, openClient, shellCalls } from './support/client';
import { startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

test('on Windows the page draws window controls in the header and on standalone pages', async ({
  page,
}) => {
  const token = await signInToken(service.url, 'demo@fenmor.local');
  await openClient(page, service.url, '/', { token });
  const header = page.locator('header.app-header');
  await expect(header).toHaveAttribute('data-window-drag', 'deep');
  const maximize = header.getByRole('button', { name: 'Maximize' });
  await maximize.click();
  // The stand-in shell maximises and reports the resize: the button becomes "Restore".
  await expect(header.getByRole('button', { name: 'Restore' })).toBeVisible();
  await header.getByRole('button', { name: 'Restore' }).click();
  await expect(maximize).toBeVisible();
  // The controls sit flush with the window's top right corner.
  const close = await header.getByRole('button', { name: 'Close' }).boundingBox();
  expect(close && [close.x + close.width, close.y]).toEqual([1280, 0]);

  await page.getByRole('button', { name: 'Account menu' }).click();
  await page.getByRole('menuitem', { name: 'Help' }).click();
  await expect
    .poll(async () => (await shellCalls(page)).filter((c) => c.cmd === 'opener.open_url'))
    .toEqual([{ cmd: 'opener.open_url', args: { url: 'https://fenmor.app/' } }]);

  await page.goto(`${clientOrigin()}/login`);
  const bar = page.locator('.standalone-bar');
  await expect(bar).toHaveAttribute('data-window-drag', 'deep');
  expect((await bar.boundingBox())?.height).toBe(36);
  await expect(bar.getByRole('button', { name: 'Minimize' })).toBeVisible();
});

test('on a Mac there are no window controls and headers leave room for the system buttons', async ({
  page,
}) => {
  const token = await signInToken(service.url, 'demo@fenmor.local');
  await openClient(page, service.url, '/', { token, os: 'mac' });
  await expect(page.locator('html')).toHaveAttribute('data-os', 'mac');
  const header = page.locator('header.app-header');
  await expect(header.getByRole('button', { name: 'Account menu' })).toBeVisible();
  await expect(
    page.getByRole('button', { name: /^(Minimize|Maximize|Restore|Close)$/ }),
  ).toHaveCount(0);
  expect(await header.evaluate((el) => getComputedStyle(el).paddingLeft)).toBe('84px');

  await page.goto(`${clientOrigin()}/login`);
  const strip = page.locator('.standalone-strip');
  await expect(strip).toHaveAttribute('data-window-drag', 'deep');
  expect((await strip.boundingBox())?.height).toBe(28);
  await expect(page.getByRole('button', { name: /^(Minimize|Maximize|Close)$/ })).toHaveCount(0);
});
