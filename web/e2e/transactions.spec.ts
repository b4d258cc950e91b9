import { expect, test, type Page, type Request } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Every test gets a freshly seeded service: several of them change the demo ledger.
const serviceUrl = serviceForEachTest();

const MONTHS = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];

/** A local calendar day as the client writes it. */
function dayKey(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${String(date.getFullYear())}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function daysAgo(n: number): string {
  const date = new Date();
  date.setDate(date.getDate() - n);
  return dayKey(date);
}

const isList = (request: Request) =>
  new URL(request.url()).pathname === '/api/plaid/transactions' && request.method() === 'GET';

/** The next list request `action` causes, as its query. */
async function listQueryAfter(
  page: Page,
  action: () => Promise<unknown>,
): Promise<URLSearchParams> {
  const [request] = await Promise.all([page.waitForRequest(isList), action()]);
  return new URL(request.url()).searchParams;
}

async function openLedger(page: Page) {
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  const first = page.waitForRequest(isList);
  await openClient(page, serviceUrl(), '/transactions', { token });
  await expect(page.locator('.txn-row').first()).toBeVisible();
  return new URL((await first).url()).searchParams;
}

/** Waits until the list shows the answer to its latest query. */
async function settled(page: Page) {
  await expect(page.locator('.txn-body')).toBeVisible();
  await expect(page.locator('.txn-body')).not.toHaveAttribute('data-loading', '');
}

const search = (page: Page) => page.getByRole('searchbox', { name: 'Search transactions' });
const rows = (page: Page) => page.locator('li.txn-row');
const titles = (page: Page) => page.locator('li.txn-row .txn-title');
const summary = (page: Page) => page.getByRole('complementary', { name: 'Summary' });
const toast = (page: Page, message: string) => page.locator('.toast', { hasText: message });

async function choose(page: Page, select: string, option: string) {
  await page.getByRole('combobox', { name: select }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

async function rowAction(page: Page, index: number, action: string) {
  const row = rows(page).nth(index);
  await row.hover();
  await row.getByRole('button', { name: /^Actions for / }).click();
  await page
    .getByRole('menu', { name: 'Transaction actions' })
    .getByRole('menuitem', { name: action })
    .click();
}

/** The number of transactions the summary counts for the current filters. */
async function summaryCount(page: Page): Promise<number> {
  const text = await summary(page)
    .locator('dt', { hasText: 'Transactions' })
    .locator('+ dd')
    .innerText();
  return Number(text.replace(/,/g, ''));
}

test('filters by preset and custom range, account, category and search', async ({ page }) => {
  // Two accessibility checks of the whole ledger.
  test.slow();
  const first = await openLedger(page);
  expect(first.get('from')).toBe(daysAgo(29));
  await expect(summary(page)).toContainText('Last 30 days');
  await expectAccessible(page, 'the ledger with its filter bar');

  const week = await listQueryAfter(page, () =>
    page.getByRole('button', { name: '7 days' }).click(),
  );
  expect([...week.keys()]).toEqual(['from']);
  expect(week.get('from')).toBe(daysAgo(6));
  await expect(page.getByRole('button', { name: '7 days' })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
  await expect(summary(page)).toContainText('Last 7 days');

  // A custom range in last month, picked the wrong way round.
  const lastMonth = new Date();
  lastMonth.setDate(1);
  lastMonth.setMonth(lastMonth.getMonth() - 1);
  const month = MONTHS[lastMonth.getMonth()] ?? '';
  const year = lastMonth.getFullYear();
  const short = month.slice(0, 3);
  const rangeButton = page.getByRole('button', { name: 'Custom date range' });
  await rangeButton.click();
  const calendar = page.getByRole('dialog', { name: 'Choose a date range' });
  await expect(calendar.locator('caption').first()).toHaveText(`${month} ${String(year)}`);
  await expectAccessible(page, 'the custom range open');
  // Only the start chosen: the list already asks from that day on.
  const startOnly = await listQueryAfter(page, () =>
    calendar.getByRole('button', { name: `${month} 12, ${String(year)}` }).click(),
  );
  expect(startOnly.get('from')).toBe(dayKey(new Date(year, lastMonth.getMonth(), 12)));
  expect(startOnly.has('to')).toBe(false);
  await expect(calendar).toContainText(`${short} 12 → …`);
  const range = await listQueryAfter(page, () =>
    calendar.getByRole('button', { name: `${month} 3, ${String(year)}` }).click(),
  );
  expect(range.get('from')).toBe(dayKey(new Date(year, lastMonth.getMonth(), 3)));
  expect(range.get('to')).toBe(dayKey(new Date(year, lastMonth.getMonth(), 12)));
  await expect(calendar).toBeHidden();
  await expect(rangeButton).toHaveText(`${short} 3 – ${short} 12`);
  await expect(rangeButton).toHaveAttribute('aria-pressed', 'true');
  await settled(page);
  await expect(summary(page)).toContainText('Custom range');
  const headings = await page.locator('.txn-day-heading > span:first-child').allInnerTexts();
  expect(headings.length).toBeGreaterThan(0);
  for (const heading of headings) {
    expect(heading).toMatch(new RegExp(`^\\w{3} · ${short} (\\d|1[0-2])(, ${String(year)})?$`));
  }

  // One account, grouped under its institution.
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await settled(page);
  await page.getByRole('combobox', { name: 'Filter by account' }).click();
  await expect(
    page
      .getByRole('group', { name: 'First Platypus Bank' })
      .getByRole('option', { name: 'Platypus Rewards Card ···3333' }),
  ).toBeVisible();
  const byAccount = await listQueryAfter(page, () =>
    page.getByRole('option', { name: 'Platypus Rewards Card ···3333', exact: true }).click(),
  );
  expect(byAccount.get('accountId')).toBeTruthy();
  expect(byAccount.has('from')).toBe(false);
  await settled(page);
  await expect(page.locator('.txn-account').first()).toHaveText(
    'First Platypus Bank · Platypus Rewards Card ···3333',
  );
  for (const account of await page.locator('.txn-account').allInnerTexts()) {
    expect(account).toBe('First Platypus Bank · Platypus Rewards Card ···3333');
  }
  await choose(page, 'Filter by account', 'All accounts');

  // A household category: the rule routes every Netflix charge there.
  const byCategory = await listQueryAfter(page, () =>
    choose(page, 'Filter by category', 'Subscriptions'),
  );
  expect(byCategory.get('category')).toBe('Subscriptions');
  await settled(page);
  await expect(titles(page).first()).toHaveText('Netflix');
  expect(new Set(await titles(page).allInnerTexts())).toEqual(new Set(['Netflix']));
  expect(new Set(await page.locator('li.txn-row .txn-chip').allInnerTexts())).toEqual(
    new Set(['Subscriptions']),
  );
  await choose(page, 'Filter by category', 'All categories');

  // Search goes straight into the query.
  await search(page).fill('costco');
  await settled(page);
  await expect(titles(page).first()).toHaveText('Costco');
  expect(new Set(await titles(page).allInnerTexts())).toEqual(new Set(['Costco']));
  // The split ones show their parts.
  await expect(page.locator('li.txn-row .txn-chip[data-split]').first()).toHaveText('Split · 2');

  await search(page).fill('no merchant is called this');
  await expect(page.getByText('Nothing in this range')).toBeVisible();
  await expect(page.getByText('Try a wider date range or clear the filters above.')).toBeVisible();
  await expect(summary(page)).toBeVisible();
});

test('pages forward and back, back at the top each time', async ({ page }) => {
  await openLedger(page);
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await settled(page);
  const showing = page.locator('.txn-showing');
  await expect(showing).toHaveText(/^Showing 1–50 of [\d,]+$/);
  const total = (await showing.innerText()).replace(/^.* of /, '');
  const firstOfPage1 = await titles(page).first().innerText();
  const pages = page.getByRole('navigation', { name: 'Transaction pages' });
  await expect(pages.getByRole('button', { name: 'Previous page' })).toBeDisabled();
  await expect(pages.getByRole('button', { name: 'Page 1' })).toHaveAttribute(
    'aria-current',
    'page',
  );

  const main = page.locator('main');
  await main.evaluate((m) => {
    m.scrollTop = m.scrollHeight;
  });
  const next = await listQueryAfter(page, () =>
    pages.getByRole('button', { name: 'Next page' }).click(),
  );
  expect(next.get('page')).toBe('2');
  await expect(showing).toHaveText(`Showing 51–100 of ${total}`);
  await expect(pages.getByRole('button', { name: 'Page 2' })).toHaveAttribute(
    'aria-current',
    'page',
  );
  await expect(page.locator('.txn-page-slide')).toHaveAttribute('data-slide', 'forward');
  expect(await main.evaluate((m) => m.scrollTop)).toBe(0);

  await pages.getByRole('button', { name: 'Page 3' }).click();
  await expect(showing).toHaveText(`Showing 101–150 of ${total}`);
  const back = await listQueryAfter(page, () =>
    pages.getByRole('button', { name: 'Previous page' }).click(),
  );
  expect(back.get('page')).toBe('2');
  await expect(page.locator('.txn-page-slide')).toHaveAttribute('data-slide', 'back');
  const first = await listQueryAfter(page, () =>
    pages.getByRole('button', { name: 'Page 1' }).click(),
  );
  expect(first.has('page')).toBe(false);
  await expect(showing).toHaveText(`Showing 1–50 of ${total}`);
  await expect(titles(page).first()).toHaveText(firstOfPage1);
});

test('changes a category by hand and keeps it', async ({ page }) => {
  // Two accessibility checks of the whole ledger.
  test.slow();
  await openLedger(page);
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await settled(page);
  await search(page).fill('chipotle');
  await settled(page);
  await expect(titles(page).first()).toHaveText('Chipotle');
  const count = await summaryCount(page);

  const row = rows(page).first();
  await row.hover();
  await row.getByRole('button', { name: /^Actions for / }).click();
  const menu = page.getByRole('menu', { name: 'Transaction actions' });
  await expect(menu).toBeVisible();
  await expectAccessible(page, 'the row menu open');
  await menu.getByRole('menuitem', { name: 'Change category…' }).click();
  const picker = page.getByRole('dialog', { name: 'Choose a category' });
  await expect(picker).toBeVisible();
  await expectAccessible(page, 'the category picker open');
  await picker.getByRole('textbox', { name: 'New category' }).fill('  Takeout ');
  await picker.getByRole('button', { name: 'Set' }).click();
  await expect(toast(page, 'Category updated')).toBeVisible();
  await expect(picker).toBeHidden();
  await expect(rows(page).first().locator('.txn-chip')).toHaveText('Takeout');
  // Only that row changed.
  await expect(rows(page).nth(1).locator('.txn-chip')).toHaveText('Food and drink');

  // The new category is in the filter and holds the one transaction.
  await search(page).fill('');
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await settled(page);
  await choose(page, 'Filter by category', 'Takeout');
  await settled(page);
  await expect(titles(page)).toHaveText(['Chipotle']);
  expect(await summaryCount(page)).toBe(1);

  // Back to the bank's category.
  await rowAction(page, 0, 'Reset to Plaid category');
  await expect(rows(page).first().locator('.txn-chip')).toHaveText('Food and drink');
  await choose(page, 'Filter by category', 'All categories');
  await search(page).fill('chipotle');
  await settled(page);
  await expect.poll(() => summaryCount(page)).toBe(count);
});

test('a rule made from a row categorizes the merchant’s other rows too', async ({ page }) => {
  await openLedger(page);
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await settled(page);
  await search(page).fill('shell');
  await settled(page);
  await expect(titles(page).first()).toHaveText('Shell');
  expect(await rows(page).count()).toBeGreaterThan(1);
  expect(new Set(await page.locator('li.txn-row .txn-chip').allInnerTexts())).toEqual(
    new Set(['Transportation']),
  );

  await rowAction(page, 1, 'Always categorize…');
  const picker = page.getByRole('dialog', { name: 'Always categorize Shell as' });
  await picker.getByRole('textbox', { name: 'New category' }).fill('Fuel');
  await picker.getByRole('button', { name: 'Save' }).click();
  await expect(toast(page, 'Rule created')).toBeVisible();
  await expect(picker).toBeHidden();
  await expect(page.locator('li.txn-row .txn-chip').first()).toHaveText('Fuel');
  expect(new Set(await page.locator('li.txn-row .txn-chip').allInnerTexts())).toEqual(
    new Set(['Fuel']),
  );

  // A second rule for the same merchant is refused, in the ledger's own words.
  await rowAction(page, 0, 'Always categorize…');
  await picker.getByRole('button', { name: 'Travel' }).click();
  const refused = toast(page, 'Shell may already have a rule');
  await expect(refused).toBeVisible();
  await expect(refused.locator('.toast-detail')).toHaveCount(0);
  // The picker stays open for another choice; Escape leaves it.
  await expect(picker.getByRole('button', { name: 'Travel' })).toBeEnabled();
  await page.keyboard.press('Escape');
  await expect(picker).toBeHidden();
});

test('hides a transaction and brings it back with Undo', async ({ page }) => {
  await openLedger(page);
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await settled(page);
  await search(page).fill('chipotle');
  await settled(page);
  await expect(titles(page).first()).toHaveText('Chipotle');
  const count = await summaryCount(page);
  const firstAmount = await rows(page).first().locator('.txn-amount').innerText();

  await rowAction(page, 0, 'Hide from ledger');
  const hid = toast(page, 'Hid Chipotle');
  await expect(hid).toBeVisible();
  // Only the toasts: this one is gone six seconds after it came.
  await expectAccessible(page, 'a toast with an action', { include: '.toasts' });
  await expect.poll(() => summaryCount(page)).toBe(count - 1);

  await hid.getByRole('button', { name: 'Undo' }).click();
  await expect(toast(page, 'Restored')).toBeVisible();
  await expect.poll(() => summaryCount(page)).toBe(count);
  await expect(rows(page).first().locator('.txn-amount')).toHaveText(firstAmount);
});

test('a viewer reads the ledger and gets no write actions', async ({ page }) => {
  const token = await signInToken(serviceUrl(), 'viewer@fenmor.local');
  await openClient(page, serviceUrl(), '/transactions', { token });
  await expect(page.locator('.txn-row').first()).toBeVisible();
  const row = rows(page).first();
  await row.hover();
  await row.getByRole('button', { name: /^Actions for / }).click();
  await expect(
    page.getByRole('menu', { name: 'Transaction actions' }).getByRole('menuitem'),
  ).toHaveText(['View details']);
  await page.keyboard.press('Escape');
  await expect(page.getByRole('menu')).toHaveCount(0);
  // Filters are reading, not writing.
  await page.getByRole('button', { name: 'This month' }).click();
  await expect(summary(page)).toContainText('This month');
});

test("a row's category chip opens the picker beside the row, and the choice lands on the row", async ({
  page,
}) => {
  await openLedger(page);
  await settled(page);
  const row = rows(page).nth(2);
  const chip = row.locator('.txn-sub .txn-chip-button');
  await chip.click();
  const picker = page.getByRole('dialog', { name: 'Choose a category' });
  await expect(picker).toBeVisible();
  const [chipBox, pickerBox] = await Promise.all([chip.boundingBox(), picker.boundingBox()]);
  if (!chipBox || !pickerBox) throw new Error('The chip or the picker has no box.');
  // Beside the chip: starting at its left edge, just below it (or just above near the bottom).
  expect(Math.abs(pickerBox.x - chipBox.x)).toBeLessThan(2);
  const below = pickerBox.y - (chipBox.y + chipBox.height);
  const above = chipBox.y - (pickerBox.y + pickerBox.height);
  expect(Math.min(Math.abs(below), Math.abs(above))).toBeLessThan(10);

  const other = picker.locator('.category-picker-option:not([aria-current])').first();
  const name = (await other.innerText()).trim();
  await other.click();
  await expect(toast(page, 'Category updated')).toBeVisible();
  await expect(picker).toHaveCount(0);
  await expect(chip).toHaveText(name);
  await expect(chip).toBeFocused();
});
