import { readFile } from 'node:fs/promises';
import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Every test changes the demo ledger: each gets a freshly seeded service.
const serviceUrl = serviceForEachTest();

interface Row {
  id: string;
  name: string;
  merchantName: string | null;
  amountCents: number;
  pending: boolean;
  paired: boolean;
  category: string | null;
  splits: unknown[];
}

function dayKey(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${String(date.getFullYear())}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function daysAgo(n: number): string {
  const date = new Date();
  date.setDate(date.getDate() - n);
  return dayKey(date);
}

async function call<T>(token: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(serviceUrl() + path, {
    method,
    headers: {
      authorization: `Bearer ${token}`,
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok)
    throw new Error(`${method} ${path} answered ${String(response.status)}: ${text}`);
  return (text ? JSON.parse(text) : undefined) as T;
}

async function openLedger(page: Page, token: string) {
  await openClient(page, serviceUrl(), '/transactions', { token });
  await expect(page.locator('.txn-row').first()).toBeVisible();
}

async function settled(page: Page) {
  await expect(page.locator('.txn-body')).toBeVisible();
  await expect(page.locator('.txn-body')).not.toHaveAttribute('data-loading', '');
}

const rows = (page: Page) => page.locator('li.txn-row');
const toast = (page: Page, message: string) => page.locator('.toast', { hasText: message });
const summary = (page: Page) => page.getByRole('complementary', { name: 'Summary' });
const detail = (page: Page) => page.getByRole('dialog', { name: 'Transaction details' });

async function uncategorizedCount(page: Page): Promise<number> {
  const text = await summary(page)
    .getByText(/^\d+ uncategorized$/)
    .textContent();
  return Number(text?.split(' ')[0]);
}

async function choose(page: Page, select: string, option: string) {
  await page.getByRole('combobox', { name: select }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

async function tick(page: Page, index: number, shift = false) {
  const row = rows(page).nth(index);
  await row.hover();
  await row.getByRole('checkbox').click({ modifiers: shift ? ['Shift'] : [] });
}

test('splits a transaction into three parts; the ledger and its summary follow', async ({
  page,
}) => {
  test.slow();
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  // A posted, categorised purchase of the first page, neither split nor paired.
  const list = await call<{ rows: Row[] }>(
    token,
    'GET',
    `/api/plaid/transactions?from=${daysAgo(29)}`,
  );
  const target = list.rows.find(
    (row) =>
      !row.pending &&
      !row.paired &&
      row.splits.length === 0 &&
      row.category !== null &&
      row.amountCents <= -1000,
  );
  if (!target) throw new Error('the demo ledger has no purchase to split on its first page');
  const total = -target.amountCents;

  await openLedger(page, token);
  const before = await uncategorizedCount(page);
  const title = target.merchantName ?? target.name;
  const row = rows(page)
    .filter({ hasText: title })
    .filter({ hasText: formatted(target.amountCents) })
    .first();
  await row.click();
  const panel = detail(page);
  await expect(panel).toBeFocused();
  await expect(panel.getByRole('heading', { name: title })).toBeVisible();
  await expectAccessible(page, 'transaction detail', { include: '.side-panel' });

  await panel.getByRole('button', { name: 'Split transaction' }).click();
  await panel.getByRole('textbox', { name: 'Part 1 amount' }).fill(dollars(total - 300));
  await panel.getByRole('textbox', { name: 'Part 2 amount' }).fill('2');
  await panel.getByRole('button', { name: 'Add part' }).click();
  await expect(panel.getByText('$1.00 left to allocate')).toBeVisible();
  await expect(panel.getByRole('button', { name: 'Save split' })).toBeDisabled();
  await panel.getByRole('textbox', { name: 'Part 3 amount' }).fill('1.00');
  await choose(page, 'Part 3 category', 'Uncategorized');
  await expect(panel.getByText(`All ${formatted(total)} allocated`)).toBeVisible();
  await expectAccessible(page, 'split editor', { include: '.side-panel' });
  await panel.getByRole('button', { name: 'Save split' }).click();
  await expect(toast(page, 'Split saved')).toBeVisible();
  await expect(panel.getByText('Split · 3')).toBeVisible();
  await expect(panel.locator('.detail-split-parts li')).toHaveCount(3);

  // A note typed and left with Escape (the note never loses the focus) is kept.
  await panel.getByRole('textbox', { name: 'Note' }).fill('Shared with the neighbours');
  await page.keyboard.press('Escape');
  await expect(panel).toBeHidden();
  await expect(toast(page, 'Note saved')).toBeVisible();
  await settled(page);
  const splitRow = rows(page).filter({ hasText: title }).filter({ hasText: 'Split · 3' });
  await expect(splitRow).toHaveCount(1);
  await expect(splitRow.locator('.txn-part')).toHaveCount(3);
  expect(await uncategorizedCount(page)).toBe(before + 1);

  // Removed again, the summary is back where it was.
  await splitRow.click();
  await expect(detail(page).getByRole('textbox', { name: 'Note' })).toHaveValue(
    'Shared with the neighbours',
  );
  await detail(page).getByRole('button', { name: 'Remove split' }).click();
  await page
    .getByRole('dialog', { name: 'Remove this split?' })
    .getByRole('button', { name: 'Remove split' })
    .click();
  await expect(toast(page, 'Split removed')).toBeVisible();
  await expect(detail(page).getByRole('button', { name: 'Split transaction' })).toBeVisible();
  await page.getByRole('button', { name: 'Close details' }).click({ position: { x: 100, y: 100 } });
  await expect(detail(page)).toBeHidden();
  await settled(page);
  expect(await uncategorizedCount(page)).toBe(before);
});

test('bulk-recategorises a Shift-selected range across two pages', async ({ page }) => {
  test.slow();
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openLedger(page, token);
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await settled(page);

  // Rows three to seven of page 1, then rows one to four of page 2.
  await tick(page, 2);
  await tick(page, 6, true);
  const bar = page.getByRole('region', { name: 'Bulk actions' });
  await expect(bar.getByText('5 selected')).toBeVisible();
  const splitChips = async (from: number, to: number) => {
    let n = 0;
    for (let i = from; i <= to; i++) {
      if ((await rows(page).nth(i).locator('.txn-chip').first().textContent())?.startsWith('Split'))
        n++;
    }
    return n;
  };
  let split = await splitChips(2, 6);
  // The end of the list scrolls clear of the bar.
  await page.locator('main').evaluate((main) => {
    main.scrollTop = main.scrollHeight;
  });
  await page
    .getByRole('navigation', { name: 'Transaction pages' })
    .getByRole('button', { name: 'Next page' })
    .click();
  await settled(page);
  await tick(page, 0);
  await tick(page, 3, true);
  split += await splitChips(0, 3);
  await expect(bar.getByText('9 selected')).toBeVisible();
  await expectAccessible(page, 'bulk bar', { include: '.bulk-bar' });

  await bar.getByRole('textbox', { name: 'New category' }).fill('Home office');
  await bar.getByRole('textbox', { name: 'New category' }).press('Enter');
  await expect(toast(page, `${String(9 - split)} transactions updated`)).toBeVisible();
  if (split > 0) await expect(toast(page, `Skipped ${String(split)} split`)).toBeVisible();
  await expect(bar).toBeHidden();
  const changed = await call<{ total: number }>(
    token,
    'GET',
    '/api/plaid/transactions?category=Home%20office',
  );
  expect(changed.total).toBe(9 - split);

  // "Clear selection" empties it without changing anything.
  await tick(page, 0);
  await expect(bar.getByText('1 selected')).toBeVisible();
  await bar.getByRole('button', { name: 'Clear selection' }).click();
  await expect(bar).toBeHidden();
});

test('exports the filtered ledger as CSV and JSON and reads the files back', async ({ page }) => {
  test.slow();
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openLedger(page, token);
  const list = await call<{ total: number; rows: Row[] }>(
    token,
    'GET',
    `/api/plaid/transactions?from=${daysAgo(29)}`,
  );

  const button = page.getByRole('button', { name: 'Export' });
  await button.click();
  const menu = page.getByRole('menu', { name: 'Export format' });
  await expect(menu.getByRole('menuitem', { name: 'CSV' })).toBeFocused();
  const [csv] = await Promise.all([
    page.waitForEvent('download'),
    menu.getByRole('menuitem', { name: 'CSV' }).click(),
  ]);
  expect(csv.suggestedFilename()).toBe(`fenmor-transactions-since-${daysAgo(29)}.csv`);
  await expect(toast(page, 'Export ready')).toBeVisible();
  await expect(button).toBeFocused();
  const text = (await readFile(await csv.path(), 'utf8')).replace(/^\uFEFF/, '');
  const lines = text.split('\r\n');
  expect(lines[0]).toBe(
    'Date,Name,Merchant,Amount,Category,Account,Institution,Pending,Transfer,Splits,Note,Id',
  );
  expect(lines.at(-1)).toBe('');
  expect(lines.length - 2).toBe(list.total);
  expect(lines[1]?.split(',').at(-1)).toBe(list.rows[0]?.id);

  // By keyboard: Down opens the menu, Up wraps to the last item, Enter chooses it.
  await button.focus();
  await page.keyboard.press('ArrowDown');
  await expect(menu.getByRole('menuitem', { name: 'CSV' })).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await expect(menu.getByRole('menuitem', { name: 'JSON' })).toBeFocused();
  const [json] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  expect(json.suggestedFilename()).toBe(`fenmor-transactions-since-${daysAgo(29)}.json`);
  const parsed = JSON.parse(await readFile(await json.path(), 'utf8')) as Row[];
  expect(parsed.map((row) => row.id)).toHaveLength(list.total);
});

test('pairs two transfers from the review and unpairs them from the detail', async ({ page }) => {
  test.slow();
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  // An outflow with two inflows of the same amount on two other accounts: ambiguous.
  const account = async (name: string) =>
    (
      await call<{ id: string }>(token, 'POST', '/api/plaid/manual/accounts', {
        name,
        kind: 'CASH',
        balanceMode: 'LEDGER',
        openingBalanceCents: 100_000,
        openingDate: daysAgo(60),
      })
    ).id;
  const [from, toA, toB] = [
    await account('Envelope A'),
    await account('Envelope B'),
    await account('Envelope C'),
  ];
  const move = async (accountId: string, cents: number, name: string, category: string) => {
    const { id } = await call<{ id: string }>(token, 'POST', '/api/plaid/manual/transactions', {
      accountId,
      date: daysAgo(3),
      name,
      amountCents: cents,
    });
    await call(token, 'PATCH', `/api/plaid/transactions/${id}`, { userCategory: category });
    return id;
  };
  const outflow = await move(from, -25_000, 'Move to envelopes', 'TRANSFER_OUT');
  await move(toA, 25_000, 'Into envelope B', 'TRANSFER_IN');
  await move(toB, 25_000, 'Into envelope C', 'TRANSFER_IN');

  await openLedger(page, token);
  await page.getByRole('button', { name: '1 transfer needs review →' }).click();
  const review = page.getByRole('dialog', { name: 'Review transfers' });
  await expect(review).toBeFocused();
  const group = review.locator('.review-group', { hasText: 'Move to envelopes' });
  await expect(group.locator('.review-inflow')).toHaveCount(2);
  await expectAccessible(page, 'transfer review', { include: '.side-panel' });
  await group
    .locator('.review-inflow', { hasText: 'Into envelope B' })
    .getByRole('button', { name: 'Pair' })
    .click();
  await expect(toast(page, 'Marked as transfer')).toBeVisible();
  await expect(review.getByText('Nothing left to review.', { exact: false })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(review).toBeHidden();
  await expect(page.getByRole('button', { name: /transfers? needs? review/ })).toBeHidden();

  // The outflow's detail shows its other half; unpairing brings the review back.
  await openClient(page, serviceUrl(), `/transactions?open=${outflow}`, { token });
  await expect(detail(page).getByRole('heading', { name: 'Paired transfer' })).toBeVisible();
  await expect(detail(page).getByText('Envelope B')).toBeVisible();
  await detail(page).getByRole('button', { name: 'Unpair' }).click();
  await expect(toast(page, 'Transaction unpaired')).toBeVisible();
  await expect(detail(page).getByRole('heading', { name: 'Paired transfer' })).toBeHidden();
});

function dollars(cents: number): string {
  return (cents / 100).toFixed(2);
}

function formatted(cents: number): string {
  return new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' }).format(cents / 100);
}
