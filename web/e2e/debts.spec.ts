import { expect, test, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Every test gets a freshly seeded service: they save the demo household's plan.
const serviceUrl = serviceForEachTest();

// Each test checks the page in both themes more than once; give them room on a busy machine.
test.slow();

async function openDebts(page: Page) {
  const token = await signInToken(serviceUrl(), 'demo@fenmor.local');
  await openClient(page, serviceUrl(), '/debts', { token });
  await expect(page.getByRole('heading', { name: 'Payoff plan' })).toBeVisible();
}

const strategy = (page: Page, name: string) => page.locator(`[data-demo="strategy-${name}"]`);
const figure = (page: Page, label: string) =>
  page
    .locator('.debt-figures > div', { has: page.locator('dt', { hasText: label }) })
    .locator('dd');
const laneNames = (page: Page) =>
  page
    .getByRole('list', { name: 'Debts that take extra, in payoff order' })
    .locator('.debt-lane-name');
const toast = (page: Page, message: string) => page.locator('.toast', { hasText: message });

test('switching strategies and the extra amount changes the figures; the page is accessible', async ({
  page,
}) => {
  await openDebts(page);
  await expect(page.getByRole('region', { name: 'Debts summary' })).toContainText('$322,284.20');
  await expect(strategy(page, 'AVALANCHE')).toHaveAttribute('aria-pressed', 'true');
  await expect(strategy(page, 'AVALANCHE')).toContainText('Least interest');
  // Avalanche sends the extra to the mortgage after the card; Snowball to the car loan.
  await expect(laneNames(page)).toHaveText(['Platypus Rewards Card', 'Home Mortgage', 'Car Loan']);

  const totalUnder = async () => figure(page, 'Total paid').textContent();
  const avalanche = await totalUnder();
  await strategy(page, 'SNOWBALL').click();
  await expect(strategy(page, 'SNOWBALL')).toHaveAttribute('aria-pressed', 'true');
  await expect(laneNames(page)).toHaveText(['Platypus Rewards Card', 'Car Loan', 'Home Mortgage']);
  await expect(figure(page, 'Total paid')).not.toHaveText(avalanche ?? '');
  await expect(strategy(page, 'SNOWBALL')).toContainText(/\+ \$[\d,.]+ vs Avalanche/);
  await expect(page.getByRole('button', { name: 'Save plan' })).toBeVisible();

  // Extra a month: the buttons step by $25, a too-large amount is ignored, an empty field is 0.
  const extra = page.getByLabel('Extra a month');
  const debtFree = await figure(page, 'Debt-free').textContent();
  await page.getByRole('button', { name: 'Increase extra by $25' }).click();
  await expect(extra).toHaveValue('25');
  await page.getByRole('button', { name: '+$250' }).click();
  await expect(extra).toHaveValue('275');
  await expect(figure(page, 'Debt-free')).not.toHaveText(debtFree ?? '');
  await extra.fill('1,000,001');
  await extra.blur();
  await expect(extra).toHaveValue('275');
  await extra.focus();
  await extra.press('ArrowDown');
  await expect(extra).toHaveValue('250');
  await expect(page.getByRole('button', { name: 'Reset extra to $0.00' })).toBeVisible();
  await expectAccessible(page, 'debts: summary, cards and the plan');

  await page.getByRole('button', { name: 'Balance', exact: true }).click();
  await expect(page.getByRole('img', { name: 'Total owed over time' })).toBeVisible();
  await page.getByRole('button', { name: 'Show schedule' }).click();
  await expect(page.getByRole('table', { name: /^Months of \d{4}$/ })).toBeVisible();
  await expectAccessible(page, 'debts: the balance chart and the schedule');

  // The view survives reopening the page.
  await page.reload();
  await expect(page.getByRole('img', { name: 'Total owed over time' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Balance', exact: true })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
});

test('dragging a debt in Custom, by mouse and by keyboard, and saving the plan', async ({
  page,
}) => {
  await openDebts(page);
  await expect(page.getByRole('button', { name: /^Drag / })).toHaveCount(0);
  await strategy(page, 'CUSTOM').click();
  // Without a stored order the custom lanes go by name.
  await expect(laneNames(page)).toHaveText(['Car Loan', 'Home Mortgage', 'Platypus Rewards Card']);

  // By mouse: Car Loan one place down swaps it with Home Mortgage.
  const handle = page.getByRole('button', { name: 'Drag Car Loan' });
  const target = page.getByRole('button', { name: 'Drag Home Mortgage' });
  await target.scrollIntoViewIfNeeded();
  await handle.scrollIntoViewIfNeeded();
  const from = await handle.boundingBox();
  const to = await target.boundingBox();
  if (!from || !to) throw new Error('the handles are not on screen');
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 + 10, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2 + 4, { steps: 8 });
  await page.mouse.up();
  await expect(laneNames(page)).toHaveText(['Home Mortgage', 'Car Loan', 'Platypus Rewards Card']);

  // By keyboard: pick up the card, move it up twice, drop it.
  const card = page.getByRole('button', { name: 'Drag Platypus Rewards Card' });
  await card.focus();
  await page.keyboard.press('Space');
  await expect(page.locator('[id^="DndLiveRegion"]')).toHaveText(
    'Picked up Platypus Rewards Card.',
  );
  await page.keyboard.press('ArrowUp');
  await expect(page.locator('[id^="DndLiveRegion"]')).toHaveText(
    'Platypus Rewards Card is over Car Loan.',
  );
  await page.keyboard.press('ArrowUp');
  await expect(page.locator('[id^="DndLiveRegion"]')).toHaveText(
    'Platypus Rewards Card is over Home Mortgage.',
  );
  await page.keyboard.press('Space');
  await expect(page.locator('[id^="DndLiveRegion"]')).toHaveText(
    'Platypus Rewards Card dropped at Home Mortgage.',
  );
  await expect(laneNames(page)).toHaveText(['Platypus Rewards Card', 'Home Mortgage', 'Car Loan']);

  // Minimum only for the mortgage takes it out of the order.
  await page.getByRole('button', { name: 'Min only for Home Mortgage' }).click();
  await expect(laneNames(page)).toHaveText(['Platypus Rewards Card', 'Car Loan']);
  await expectAccessible(page, 'debts: custom order with handles');

  await page.getByRole('button', { name: 'Save plan' }).click();
  await expect(toast(page, 'Payoff plan saved')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Save plan' })).toHaveCount(0);
  await page.reload();
  await expect(strategy(page, 'CUSTOM')).toHaveAttribute('aria-pressed', 'true');
  await expect(laneNames(page)).toHaveText(['Platypus Rewards Card', 'Car Loan']);
  await expect(page.getByRole('button', { name: 'Min only for Home Mortgage' })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
});

test("editing a manual debt's APR with an invalid value shows the message and saves nothing", async ({
  page,
}) => {
  await openDebts(page);
  await page.getByRole('button', { name: 'Edit Car Loan' }).click();
  const editor = page.getByRole('form', { name: 'Edit Car Loan' });
  const apr = editor.getByLabel('APR');
  await expect(apr).toHaveValue('5.49');
  await apr.fill('abc');
  await editor.getByRole('button', { name: 'Save' }).click();
  await expect(editor.getByText('Enter a valid APR, like 6.25.')).toBeVisible();
  await expect(apr).toHaveAttribute('aria-invalid', 'true');
  await expect(toast(page, 'Debt saved')).toHaveCount(0);
  await expectAccessible(page, 'debts: the debt editor with an error');
  await editor.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.getByRole('article', { name: 'Car Loan' })).toContainText('5.49%');

  // A linked debt saves through its own call.
  await page.getByRole('button', { name: 'Edit Platypus Rewards Card' }).click();
  const card = page.getByRole('form', { name: 'Edit Platypus Rewards Card' });
  await card.getByLabel('APR').fill('19.99');
  await card.getByRole('button', { name: 'Save' }).click();
  await expect(toast(page, 'Debt saved')).toBeVisible();
  await expect(page.getByRole('article', { name: 'Platypus Rewards Card' })).toContainText(
    '19.99%',
  );
});
