import { expect, test, type Locator, type Page } from '@playwright/test';
import { clientOrigin, openClient } from './support/client';
import { DEMO_PASSWORD, startService, type RunningService } from './support/service';

let service: RunningService;
test.beforeAll(async () => {
  service = await startService(clientOrigin());
});
test.afterAll(async () => {
  await service.stop();
});

/**
 * The focused element is not the document body, is visible, and draws the focus colour as its
 * outline or as a ring (a box shadow).
 */
async function expectFocusVisible(page: Page): Promise<void> {
  const focus = await page.evaluate(async () => {
    const element = document.activeElement;
    if (!element || element === document.body) return { shown: false, on: 'the document body' };
    // A control that fades in on focus is judged once the fade is over.
    await Promise.all(
      document
        .getAnimations()
        .filter(
          (animation) =>
            animation.playState === 'running' &&
            Number.isFinite(animation.effect?.getComputedTiming().endTime),
        )
        .map((animation) => animation.finished.catch(() => undefined)),
    );
    const on =
      element.getAttribute('aria-label') ??
      (element.textContent.trim().slice(0, 40) || element.tagName.toLowerCase());
    // The focus colour as the browser writes computed colours.
    const probe = document.createElement('span');
    probe.style.color = 'var(--color-focus)';
    document.body.append(probe);
    const focusColour = getComputedStyle(probe).color;
    probe.remove();
    const style = getComputedStyle(element);
    const outline =
      style.outlineStyle !== 'none' &&
      parseFloat(style.outlineWidth) > 0 &&
      style.outlineColor === focusColour;
    const ring = style.boxShadow.includes(focusColour);
    const visible = element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
    return { shown: visible && (outline || ring), on };
  });
  expect(focus.shown, `the focus on "${focus.on}" is not visible`).toBe(true);
}

/** Presses `key` until `target` has the focus, checking at every stop that the focus shows. */
async function moveFocusTo(page: Page, target: Locator, key = 'Tab', limit = 60): Promise<void> {
  for (let step = 0; step < limit; step++) {
    await page.keyboard.press(key);
    await expectFocusVisible(page);
    if (await target.evaluateAll((all) => all.some((e) => e === document.activeElement))) return;
  }
  throw new Error(`${key} did not reach ${target.toString()} in ${String(limit)} steps`);
}

/** Presses `key` in an open list box until the highlighted option's text matches `option`. */
async function highlight(page: Page, select: Locator, option: RegExp, key = 'ArrowDown') {
  for (let step = 0; step < 60; step++) {
    const id = await select.getAttribute('aria-activedescendant');
    const text = id ? await page.locator(`[id="${id}"]`).innerText() : '';
    if (option.test(text)) return;
    await page.keyboard.press(key);
  }
  throw new Error(`no option matching ${String(option)}`);
}

test('signs in, recategorizes a transaction and adds a rule with the keyboard alone', async ({
  page,
}) => {
  test.slow();
  const toast = (message: string) => page.locator('.toast', { hasText: message });

  // Sign in.
  await openClient(page, service.url, '/login');
  await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
  await moveFocusTo(page, page.getByLabel('Email address'));
  await page.keyboard.type('demo@fenmor.local');
  await moveFocusTo(page, page.getByLabel('Password', { exact: true }));
  await page.keyboard.type(DEMO_PASSWORD);
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(`${clientOrigin()}/`);
  // The dashboard's cards replace their placeholders as their answers arrive, and a focused
  // element that goes away leaves the focus on the body: the walk starts once all have come.
  // (The document's own load settled before the sign-in, so waiting for an idle network would
  // not wait for them.)
  await expect(page.locator('.placeholder')).toHaveCount(0);
  await expect(page.getByRole('link', { name: /^View all \d+/ })).toBeVisible();

  // To the ledger through the side navigation, and find a Chipotle charge.
  const nav = page.getByRole('navigation', { name: 'Main navigation' });
  await moveFocusTo(page, nav.getByRole('link', { name: 'Transactions' }));
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(`${clientOrigin()}/transactions`);
  await moveFocusTo(page, page.getByRole('searchbox', { name: 'Search transactions' }));
  await page.keyboard.type('chipotle');
  const row = page.locator('li.txn-row').first();
  await expect(row.locator('.txn-title')).toHaveText('Chipotle');
  await expect(page.locator('.txn-body')).not.toHaveAttribute('data-loading', '');

  // The row's menu: Escape closes it and the focus goes back to its button.
  const actions = row.getByRole('button', { name: 'Actions for Chipotle' });
  await moveFocusTo(page, actions);
  await page.keyboard.press('Enter');
  const menu = page.getByRole('menu', { name: 'Transaction actions' });
  await expect(menu.getByRole('menuitem', { name: 'Change category…' })).toBeFocused();
  await expectFocusVisible(page);
  await page.keyboard.press('ArrowDown');
  await expect(menu.getByRole('menuitem', { name: 'Always categorize…' })).toBeFocused();
  await expectFocusVisible(page);
  await page.keyboard.press('Escape');
  await expect(menu).toBeHidden();
  await expect(actions).toBeFocused();
  await expectFocusVisible(page);

  // Change the category: a new one, typed into the picker.
  await page.keyboard.press('Space');
  await expect(menu.getByRole('menuitem', { name: 'Change category…' })).toBeFocused();
  await page.keyboard.press('Enter');
  const picker = page.getByRole('dialog', { name: 'Choose a category' });
  await expect(picker).toBeVisible();
  await expectFocusVisible(page);
  await moveFocusTo(page, picker.getByRole('textbox', { name: 'New category' }));
  await page.keyboard.type('Takeout');
  await page.keyboard.press('Enter');
  await expect(toast('Category updated')).toBeVisible();
  await expect(picker).toBeHidden();
  await expect(row.locator('.txn-chip')).toHaveText('Takeout');
  await expect(actions).toBeFocused();
  await expectFocusVisible(page);

  // To the rules, back up through the page to the side navigation.
  await moveFocusTo(page, nav.getByRole('link', { name: 'Rules' }), 'Shift+Tab');
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(`${clientOrigin()}/rules`);
  const index = page.getByRole('navigation', { name: 'Categories' });
  await moveFocusTo(page, index.getByRole('button', { name: /^Takeout \d+$/ }));
  await page.keyboard.press('Enter');
  const panel = page.getByRole('region', { name: 'Takeout', exact: true });
  await expect(panel).toBeVisible();

  // A confirmation opened and dismissed gives the focus back to what opened it.
  const deleteCategory = panel.getByRole('button', { name: 'Delete category' });
  await moveFocusTo(page, deleteCategory);
  await page.keyboard.press('Enter');
  const question = page.getByRole('dialog', { name: 'Delete “Takeout”?' });
  await expect(question.getByRole('button', { name: 'Cancel' })).toBeFocused();
  await expectFocusVisible(page);
  await page.keyboard.press('Escape');
  await expect(question).toBeHidden();
  await expect(deleteCategory).toBeFocused();
  await expectFocusVisible(page);

  // Route Chipotle into Takeout.
  const routeOpen = panel.getByRole('button', { name: 'Route a merchant here' });
  await moveFocusTo(page, routeOpen, 'Shift+Tab');
  await page.keyboard.press('Enter');
  const merchant = panel.getByRole('combobox', { name: 'Merchant' });
  await expect(merchant).toBeFocused();
  await expectFocusVisible(page);
  await page.keyboard.press('Enter');
  await expect(page.getByRole('listbox', { name: 'Merchant' })).toBeVisible();
  await highlight(page, merchant, /^Chipotle · \d+$/);
  await page.keyboard.press('Enter');
  await expect(merchant).toHaveText(/^Chipotle · \d+$/);
  await moveFocusTo(page, panel.getByRole('button', { name: 'Route it here' }));
  await page.keyboard.press('Enter');
  await expect(toast('Rule added')).toBeVisible();
  await expect(panel.getByRole('listitem').filter({ hasText: 'Chipotle' })).toBeVisible();
  await expect(routeOpen).toBeFocused();
  await expectFocusVisible(page);
});
