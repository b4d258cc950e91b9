import { expect, test, type Locator, type Page } from '@playwright/test';
import { expectAccessible } from './support/a11y';
import { signInToken } from './support/auth';
import { openClient } from './support/client';
import { serviceForEachTest } from './support/service';

// Every test gets a freshly seeded service: they change the demo household's rules and categories.
const serviceUrl = serviceForEachTest();

async function openRules(page: Page, email = 'demo@fenmor.local') {
  const token = await signInToken(serviceUrl(), email);
  await openClient(page, serviceUrl(), '/rules', { token });
  await expect(index(page).getByRole('button').first()).toBeVisible();
}

const index = (page: Page) => page.getByRole('navigation', { name: 'Categories' });
const entry = (page: Page, label: string) =>
  index(page).getByRole('button', { name: new RegExp(`^${label} \\d+$`) });
const panel = (page: Page, label: string) => page.getByRole('region', { name: label, exact: true });
const toast = (page: Page, message: string) => page.locator('.toast', { hasText: message });

async function choose(select: Locator, option: string | RegExp) {
  await select.click();
  await select.page().getByRole('option', { name: option }).click();
}

test('the index, the search, and routing a merchant into a category', async ({ page }) => {
  await openRules(page);

  await expect(page.getByRole('heading', { name: 'Categories & Rules', level: 1 })).toBeVisible();
  await expect(page.locator('.rules-progress-line')).toHaveText(
    /^1 rule routes \d+ of [\d,]+ transactions automatically\. \d+ categories have no rule\.$/,
  );
  // The household's own categories come first, by label; the first of them is selected.
  await expect(index(page).getByRole('heading')).toHaveText([/^Yours · 3$/, /^From Plaid · \d+$/]);
  await expect(index(page).locator('.rules-index-label').first()).toHaveText('Home Projects');
  await expect(entry(page, 'Home Projects')).toHaveAttribute('aria-current', 'true');
  const unused = panel(page, 'Home Projects');
  await expect(unused.locator('.rules-figure')).toHaveText([
    'Transactions0',
    'Rules0',
    'Routed by rule0',
  ]);
  await expect(unused).toContainText('Nothing is using it.');

  // Searching finds a category by a merchant routed into it.
  const search = page.getByRole('searchbox', { name: 'Search categories and merchants' });
  await search.fill('netflix');
  await expect(index(page).locator('.rules-index-label')).toHaveText(['Subscriptions']);
  await search.fill('zzz');
  await expect(index(page)).toHaveText('No category matches “zzz”.');
  await search.fill('');

  // Route Spotify into Subscriptions.
  await entry(page, 'Subscriptions').click();
  const subscriptions = panel(page, 'Subscriptions');
  await expect(subscriptions.getByRole('listitem')).toHaveText([/^Netflix\s*\d+ transactions/]);
  await expectAccessible(page, 'categories and rules: the index and a panel');
  await subscriptions.getByRole('button', { name: 'Route a merchant here' }).click();
  const merchant = subscriptions.getByRole('combobox', { name: 'Merchant' });
  await expect(merchant).toHaveText('Choose a merchant…');
  await expect(subscriptions.getByRole('button', { name: 'Route it here' })).toBeDisabled();
  await merchant.click();
  const spotifyOption = page.getByRole('option', { name: /^Spotify · \d+$/ });
  const count = Number((await spotifyOption.textContent())?.split(' · ')[1]);
  expect(count).toBeGreaterThan(1);
  await spotifyOption.click();
  await expect(subscriptions.locator('.rules-route-preview')).toHaveText(
    `Categorizes ${String(count)} existing transactions as Subscriptions, and every new one from Spotify.`,
  );
  await subscriptions.getByRole('button', { name: 'Route it here' }).click();
  await expect(toast(page, 'Rule added')).toBeVisible();
  await expect(subscriptions.getByRole('button', { name: 'Route it here' })).toHaveCount(0);
  const spotify = subscriptions.getByRole('listitem').filter({ hasText: 'Spotify' });
  await expect(spotify).toContainText(`${String(count)} transactions`);
  await expect(page.locator('.rules-progress-line')).toHaveText(/^2 rules route /);
  // Spotify has a rule now: it is no longer offered.
  await subscriptions.getByRole('button', { name: 'Route a merchant here' }).click();
  await merchant.click();
  await expect(page.getByRole('option', { name: /^Chewy · \d+$/ })).toBeVisible();
  await expect(page.getByRole('option', { name: /^Spotify · / })).toHaveCount(0);
  await page.keyboard.press('Escape');
  await subscriptions.getByRole('button', { name: 'Cancel' }).click();
  await expect(subscriptions.getByRole('button', { name: 'Route a merchant here' })).toBeVisible();
});

test('moving a rule to another category and deleting it', async ({ page }) => {
  await openRules(page);
  await entry(page, 'Subscriptions').click();
  const subscriptions = panel(page, 'Subscriptions');
  await expect(subscriptions.getByRole('listitem')).toHaveText([/^Netflix/]);

  // Move the Netflix rule to Home Projects.
  await choose(
    subscriptions.getByRole('combobox', { name: 'Category for Netflix' }),
    'Home Projects',
  );
  await expect(toast(page, 'Rule moved')).toBeVisible();
  await expect(subscriptions).toContainText('No merchants route here.');
  await entry(page, 'Home Projects').click();
  const home = panel(page, 'Home Projects');
  await expect(home.getByRole('listitem')).toHaveText([/^Netflix\s*\d+ transactions/]);
  await expect(home.locator('.rules-consequence')).toHaveText(
    /^\d+ transactions revert to their Plaid category, and 1 rule is deleted\.$/,
  );

  // Delete it: Netflix goes back to the merchants without a rule, and to its bank's category.
  await home.getByRole('button', { name: 'Delete rule for Netflix' }).click();
  await expect(toast(page, 'Rule deleted')).toBeVisible();
  await expect(home).toContainText(
    'No merchants route here. Transactions land in Home Projects from Plaid or when you categorize them by hand.',
  );
  await home.getByRole('button', { name: 'Route a merchant here' }).click();
  await home.getByRole('combobox', { name: 'Merchant' }).click();
  await expect(page.getByRole('option', { name: /^Netflix · \d+$/ })).toBeVisible();
  await page.keyboard.press('Escape');
  await entry(page, 'Entertainment').click();
  const entertainment = panel(page, 'Entertainment');
  await expect(entertainment.locator('.rules-tag')).toHaveText('Plaid');
  await expect(entertainment).toContainText(
    'Plaid categories come with your transactions and can’t be deleted.',
  );
  await expect(entertainment.getByRole('button', { name: 'Delete category' })).toHaveCount(0);
});

test('creating a category and deleting one with its confirmation', async ({ page }) => {
  await openRules(page);

  const newButton = page.getByRole('button', { name: 'New category', exact: true });
  await page.getByRole('searchbox').fill('pets');
  await newButton.click();
  await expect(newButton).toBeDisabled();
  const name = page.getByRole('textbox', { name: 'Category name' });
  await expect(name).toBeFocused();
  await expectAccessible(page, 'the new-category form');
  await expect(page.getByRole('button', { name: 'Create category' })).toBeDisabled();
  await name.fill('  Garden  ');
  await name.press('Enter');
  await expect(toast(page, 'Category added')).toBeVisible();
  await expect(name).toHaveCount(0);
  await expect(page.getByRole('searchbox')).toHaveValue('');
  const garden = panel(page, 'Garden');
  await expect(garden).toContainText('Nothing is using it.');
  await expect(entry(page, 'Garden')).toHaveAttribute('aria-current', 'true');
  await expect(index(page).getByRole('heading').first()).toHaveText('Yours · 4');

  // Pets holds transactions set by hand and has no rule.
  await entry(page, 'Pets').click();
  const pets = panel(page, 'Pets');
  const consequence = pets.locator('.rules-consequence');
  await expect(consequence).toHaveText(/^\d+ transactions revert to their Plaid category\.$/);
  const reads = await consequence.textContent();

  await pets.getByRole('button', { name: 'Delete category' }).click();
  const question = page.getByRole('dialog', { name: 'Delete “Pets”?' });
  await expect(question).toContainText(reads ?? '');
  await question.getByRole('button', { name: 'Cancel' }).click();
  await expect(question).toBeHidden();
  await expect(pets).toBeVisible();

  await pets.getByRole('button', { name: 'Delete category' }).click();
  await question.getByRole('button', { name: 'Delete category' }).click();
  await expect(toast(page, 'Category deleted')).toBeVisible();
  await expect(question).toBeHidden();
  await expect(entry(page, 'Pets')).toHaveCount(0);
  // The selection falls back to the first of the household's own categories.
  await expect(entry(page, 'Garden')).toHaveAttribute('aria-current', 'true');
  await expect(panel(page, 'Garden')).toBeVisible();
});

test("a viewer's page shows the rules and lets nothing be changed", async ({ page }) => {
  await openRules(page, 'viewer@fenmor.local');
  await expect(page.getByText('You have view-only access to this household.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'New category', exact: true })).toBeDisabled();

  await entry(page, 'Subscriptions').click();
  const subscriptions = panel(page, 'Subscriptions');
  await expect(subscriptions.getByRole('listitem')).toHaveText([/^Netflix/]);
  for (const control of [
    subscriptions.locator('.rules-rule-move'),
    subscriptions.getByRole('button', { name: 'Delete rule for Netflix' }),
    subscriptions.getByRole('button', { name: 'Route a merchant here' }),
    subscriptions.getByRole('button', { name: 'Delete category' }),
  ]) {
    await expect(control).toHaveAttribute('inert', '');
  }
  // Browsing stays possible.
  await entry(page, 'Pets').click();
  await expect(panel(page, 'Pets')).toBeVisible();
});
