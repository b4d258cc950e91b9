import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';
import type { CashFlow, Commitments, History, Pace } from '../src/planning/dashboard/types';

const serviceUrl = serviceForEachTest();
// Each test signs in, waits for the first stream detection and loads a heavy page: give a loaded machine room.
test.describe.configure({ timeout: 90_000 });

const money = (cents: number) =>
  `${cents < 0 ? '-' : ''}$${(Math.abs(cents) / 100).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const short = (day: string) =>
  `${String(MONTHS[Number(day.slice(5, 7)) - 1])} ${String(Number(day.slice(8, 10)))}`;

type Get = <T>(path: string) => Promise<T>;

async function openDashboard(page: Page): Promise<Get> {
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  const get: Get = async <T>(path: string) =>
    (await (
      await fetch(serviceUrl() + path, { headers: { authorization: `Bearer ${token}` } })
    ).json()) as T;
  await openClient(page, serviceUrl(), '/', { token });
  await expect(page.getByRole('img', { name: 'Net worth over time' })).toBeVisible({
    timeout: 30_000,
  });
  return get;
}

test("the demo owner sees all five views with the service's figures", async ({ page }) => {
  const get = await openDashboard(page);
  const header = page.locator('[data-tour="net-worth"]');
  await expect(header).toContainText('$215,892.44');
  await expect(header).toContainText('$538,176.64 assets · -$322,284.20 debts');
  const history = await get<History>('/api/plaid/balances/history?range=1m');
  await expect(header).toContainText(`since ${short(history.points[0]?.date ?? '')}`);
  await expect(header.locator('.chart-axis')).toContainText('Today');

  const cashFlow = await get<CashFlow>('/api/plaid/insights/cash-flow');
  const month = cashFlow.months.at(-2);
  if (!month) throw new Error('The cash flow has fewer than two months.');
  const cashCard = page.getByRole('region', { name: 'Cash flow' });
  await expect(cashCard.locator('.insight-headline')).toHaveText(money(month.netCents));
  await expect(cashCard).toContainText(`in ${money(month.inCents)} · out ${money(month.outCents)}`);
  await expect(cashCard.getByRole('img', { name: 'Cash flow by month' })).toBeVisible();

  const commitments = await get<Commitments>('/api/plaid/insights/commitments');
  const commitmentsCard = page.getByRole('region', { name: 'Commitments' });
  await expect(commitmentsCard).toContainText('Cushion after bills');
  await expect(commitmentsCard.locator('.insight-headline')).toHaveText(
    money(commitments.cushionCents),
  );
  await expect(commitmentsCard).toContainText(
    `${money(commitments.availableCents)} available · ${money(commitments.dueCents)} due by ${short(commitments.windowEnd)}`,
  );
  await expect(commitmentsCard.locator('.commitments-bills li')).toHaveCount(
    Math.min(3, commitments.bills.length),
  );

  const pace = await get<Pace>('/api/plaid/insights/pace');
  const paceCard = page.getByRole('region', { name: 'Spending pace' });
  await expect(paceCard.locator('.insight-headline')).toHaveText(money(pace.spentCents));
  await expect(paceCard).toContainText(
    `Day ${String(pace.dayOfMonth)} of ${String(pace.daysInMonth)}`,
  );

  const accounts = page.getByRole('region', { name: 'Accounts' });
  await expect(accounts.getByRole('link', { name: 'View all 17 →' })).toBeVisible();
  await expect(accounts.locator('.accounts-card-row')).toHaveCount(6);
  await expect(accounts).toContainText('Reconnect required · Tartan Credit Union');

  const recent = page.getByRole('region', { name: 'Recent Activity' });
  await expect(recent.locator('.txn-row')).toHaveCount(15);
  await expect(recent).toContainText('15 transactions');
  await expectAccessible(page, 'dashboard');
});

test('switching the range ends on the last range chosen', async ({ page }) => {
  const get = await openDashboard(page);
  const ranges = page.getByRole('group', { name: 'History range' });
  for (const label of ['3M', '1Y', 'All', '1Y'])
    await ranges.getByRole('button', { name: label, exact: true }).click();
  await expect(ranges.getByRole('button', { name: '1Y' })).toHaveAttribute('aria-pressed', 'true');
  const year = await get<History>('/api/plaid/balances/history?range=1y');
  await expect(page.locator('[data-tour="net-worth"] .chart-axis span').first()).toHaveText(
    short(year.points[0]?.date ?? ''),
  );
  await ranges.getByRole('button', { name: '1M' }).click();
  const month = await get<History>('/api/plaid/balances/history?range=1m');
  await expect(page.locator('[data-tour="net-worth"] .chart-axis span').first()).toHaveText(
    short(month.points[0]?.date ?? ''),
  );
});

test('a recent-activity search with no match says so and keeps the field', async ({ page }) => {
  await openDashboard(page);
  const recent = page.getByRole('region', { name: 'Recent Activity' });
  await expect(recent.locator('.txn-row')).toHaveCount(15);
  const box = async () => {
    const found = await recent.boundingBox();
    if (!found) throw new Error('Recent Activity is not drawn.');
    return found;
  };
  const before = (await box()).height;
  const search = recent.getByRole('searchbox', { name: 'Search recent activity' });
  await search.fill('  no such payee  ');
  await expect(recent).toContainText('No transactions match “no such payee”.');
  await expect(search).toBeVisible();
  expect((await box()).height).toBeGreaterThanOrEqual(before);
});

test('the sign-in page shows the sample net-worth preview', async ({ page }) => {
  await openClient(page, serviceUrl(), '/login');
  const preview = page.getByRole('figure', { name: 'Net worth preview with sample data' });
  await expect(preview.getByRole('button', { name: '3M' })).toHaveAttribute('aria-pressed', 'true');
  await expect(preview.locator('.chart-axis span').first()).toHaveText('Jun 14');
  await preview.getByRole('button', { name: 'All' }).click();
  await expect(preview.locator('.chart-axis span').first()).toHaveText('Aug 8');
  // The preview's own today is its last day.
  await expect(preview.locator('.chart-axis span').last()).toHaveText('Today');
  await expectAccessible(page, 'sign-in with the net-worth preview');
});
