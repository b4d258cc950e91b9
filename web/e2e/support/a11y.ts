// The accessibility bar every screen of the client meets: the WCAG 2.1 A and AA rules of the axe
// engine, in the light and the dark theme, with no serious or critical violation. A test calls
// `expectAccessible` once its screen is in the state worth checking (a menu open, a dialog up).
import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';
import axe from 'axe-core';

const WCAG_21_A_AA = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const FAILING_IMPACTS = new Set(['serious', 'critical']);

// The engine is about 600 KB of script: it is loaded into a document once, and the builder, which
// would otherwise send it again on every run, is handed a check that it is there.
const ENGINE_LOADED =
  "if (typeof window.axe?.run !== 'function') throw new Error('the axe engine is not loaded');";

type Theme = 'light' | 'dark';

export interface AccessibleOptions {
  /** Checks only the part of the page under this selector (a toast that will not wait long). */
  include?: string;
}

async function loadEngine(page: Page): Promise<void> {
  const loaded = await page.evaluate(() => 'axe' in window);
  if (!loaded) await page.evaluate(axe.source);
}

/**
 * Shows `theme` the way the client's theme store does (the root's `data-theme` and the
 * "fenmor:theme" event the header's toggle follows), without storing it, and waits for the colour
 * transitions it starts to end so the engine reads settled colours.
 */
async function showTheme(page: Page, theme: Theme): Promise<void> {
  await page.evaluate(async (next) => {
    const root = document.documentElement;
    if (root.getAttribute('data-theme') !== next) {
      root.setAttribute('data-theme', next);
      window.dispatchEvent(new CustomEvent('fenmor:theme', { detail: next }));
    }
    // Reading a style applies the change, which starts its transitions; then wait for every
    // running animation that ends (spinners and other endless ones never do).
    getComputedStyle(root).getPropertyValue('color');
    const ending = document
      .getAnimations()
      .filter(
        (animation) =>
          animation.playState === 'running' &&
          Number.isFinite(animation.effect?.getComputedTiming().endTime),
      );
    await Promise.all(ending.map((animation) => animation.finished.catch(() => undefined)));
  }, theme);
}

async function violationsIn(page: Page, theme: Theme, include?: string): Promise<string[]> {
  await showTheme(page, theme);
  await loadEngine(page);
  // Legacy mode runs the engine inside the page under test; the default opens and closes a
  // second page for every run to gather the results, which is slower and can take the focus away
  // from a menu or popover being checked.
  let builder = new AxeBuilder({ page, axeSource: ENGINE_LOADED })
    .withTags(WCAG_21_A_AA)
    .setLegacyMode(true);
  if (include) builder = builder.include(include);
  const { violations } = await builder.analyze();
  return violations
    .filter((violation) => FAILING_IMPACTS.has(violation.impact ?? ''))
    .map((violation) => {
      const targets = violation.nodes.map((node) => `    ${node.target.join(' >> ')}`);
      return `[${theme}] ${violation.id} (${violation.impact ?? ''}): ${violation.help}\n${targets.join('\n')}`;
    });
}

/**
 * Runs the axe engine's WCAG 2.1 A and AA rules on the page as it stands, in both themes, and
 * fails listing every serious or critical violation with the elements it was found on. The page
 * is left in the theme it had.
 */
export async function expectAccessible(
  page: Page,
  label: string,
  options: AccessibleOptions = {},
): Promise<void> {
  await test.step(`accessible: ${label}`, async () => {
    const shown: Theme = await page.evaluate(() =>
      document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light',
    );
    const found: string[] = [];
    for (const theme of shown === 'dark'
      ? (['dark', 'light'] as const)
      : (['light', 'dark'] as const)) {
      found.push(...(await violationsIn(page, theme, options.include)));
    }
    await showTheme(page, shown);
    expect(found, `${label}: accessibility violations\n${found.join('\n')}`).toEqual([]);
  });
}
