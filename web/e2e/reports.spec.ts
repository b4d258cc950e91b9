import { readFileSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

declare global {
  interface Window {
    reportAddresses: { made: string[]; released: string[] };
  }
}

const serviceUrl = serviceForEachTest();
// Signing in and building the reports of the demo household take a while on a loaded machine.
test.describe.configure({ timeout: 90_000 });

const monthName = (offset: number) => {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth() + offset, 1).toLocaleString('en-US', {
    month: 'long',
    year: 'numeric',
  });
};

async function openReports(page: Page, { builtInViewer }: { builtInViewer: boolean }) {
  // Every object address the page makes and releases.
  await page.addInitScript(() => {
    const made: string[] = [];
    const released: string[] = [];
    window.reportAddresses = { made, released };
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (object: Blob | MediaSource) => {
      const url = create(object);
      made.push(url);
      return url;
    };
    URL.revokeObjectURL = (url: string) => {
      released.push(url);
      revoke(url);
    };
  });
  if (!builtInViewer) {
    // A web view without a PDF viewer of its own, as WebKitGTK is.
    await page.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, 'pdfViewerEnabled', { get: () => false });
    });
  }
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/reports', { token });
  await expect(page.getByRole('heading', { name: 'Reports', level: 1 })).toBeVisible({
    timeout: 30_000,
  });
}

/** How many distinct colours the report's first page canvas holds (1 for a blank page). */
function pageColours(page: Page): Promise<number> {
  return page
    .locator('canvas.report-page')
    .first()
    .evaluate((canvas: HTMLCanvasElement) => {
      const context = canvas.getContext('2d');
      if (!context) return 0;
      const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
      const colours = new Set<number>();
      for (let i = 0; i < data.length && colours.size < 50; i += 4 * 7) {
        colours.add(((data[i] ?? 0) << 16) | ((data[i + 1] ?? 0) << 8) | (data[i + 2] ?? 0));
      }
      return colours.size;
    });
}

test('a report is drawn page by page, downloads as a PDF and follows the chosen month', async ({
  page,
}) => {
  await openReports(page, { builtInViewer: false });
  const months = page.getByRole('navigation', { name: 'Report months' }).getByRole('button');
  // The newest month is chosen and its report drawn on canvases, not left a blank frame.
  await expect(months.first()).toHaveAttribute('aria-current', 'true');
  await expect(months.first()).toContainText(`${monthName(0)}MTD`);
  const preview = page.getByRole('region', { name: monthName(0) });
  await expect(
    preview.getByText(/^\d+ transactions · \d{4}-\d{2}-01 to \d{4}-\d{2}-\d{2}$/),
  ).toBeVisible();
  await expect(page.getByRole('group', { name: `${monthName(0)} report` })).toHaveAttribute(
    'data-drawn',
    '',
  );
  await expect(page.getByRole('img', { name: /^Page 1 of \d+$/ })).toBeVisible();
  expect(await pageColours(page)).toBeGreaterThan(2);

  // The insights of the month sit under the preview.
  const insights = page.getByRole('region', { name: 'Insights' });
  await expect(insights).toContainText(new RegExp(`\\d+ insights? · ${monthName(0)}`));
  await expectAccessible(page, 'reports');

  // Download: the bytes of the preview under the report's file name.
  const downloading = page.waitForEvent('download');
  await preview.getByRole('link', { name: 'Download PDF' }).click();
  const download = await downloading;
  const [month, year] = monthName(0).toLowerCase().split(' ');
  expect(download.suggestedFilename()).toBe(`fenmor-${month ?? ''}-${year ?? ''}.pdf`);
  const bytes = readFileSync(await download.path());
  expect(bytes.subarray(0, 5).toString('latin1')).toBe('%PDF-');

  // Full screen and back.
  await preview.getByRole('button', { name: 'View fullscreen' }).click();
  await expect(preview.getByRole('button', { name: 'Exit fullscreen' })).toBeVisible();
  await preview.getByRole('button', { name: 'Exit fullscreen' }).click();
  await expect(preview.getByRole('button', { name: 'View fullscreen' })).toBeVisible();

  // Another month: its own report and insights; the old address is released.
  await months.nth(1).click();
  await expect(months.nth(1)).toHaveAttribute('aria-current', 'true');
  await expect(months.first()).not.toHaveAttribute('aria-current', 'true');
  const previous = page.getByRole('region', { name: monthName(-1) });
  await expect(page.getByRole('group', { name: `${monthName(-1)} report` })).toHaveAttribute(
    'data-drawn',
    '',
  );
  await expect(previous.getByText(/ to \d{4}-\d{2}-(28|29|30|31)$/)).toBeVisible();
  await expect(insights).toContainText(monthName(-1));
  const addresses = await page.evaluate(() => window.reportAddresses);
  expect(addresses.made).toHaveLength(2);
  expect(addresses.released).toEqual([addresses.made[0]]);
  await expect(previous.getByRole('link', { name: 'Download PDF' })).toHaveAttribute(
    'href',
    addresses.made[1] ?? '',
  );
});

test("the web view's own viewer shows the report where it has one", async ({ page }) => {
  await openReports(page, { builtInViewer: true });
  test.skip(
    !(await page.evaluate(() => navigator.pdfViewerEnabled)),
    'this Chromium has no PDF viewer',
  );
  const frame = page.locator(`iframe.report-frame[title="${monthName(0)} report"]`);
  await expect(frame).toBeVisible();
  await expect(frame).toHaveAttribute('src', /^blob:.*#toolbar=0&navpanes=0$/);
  await expect(page.locator('canvas.report-page')).toHaveCount(0);
});

test('a report that cannot be built shows why, with nothing to download', async ({ page }) => {
  await page.route('**/api/reports/monthly/*/pdf', (route) =>
    route.fulfill({ status: 500, contentType: 'application/json', body: '{"message":"boom"}' }),
  );
  await openReports(page, { builtInViewer: false });
  const preview = page.getByRole('region', { name: monthName(0) });
  await expect(preview.getByRole('alert')).toHaveText('HTTP 500');
  await expect(preview.getByRole('link', { name: 'Download PDF' })).toHaveCount(0);
});
