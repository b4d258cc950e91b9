import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Read from disk: the test run turns imported style sheets into empty modules.
const tokensCss = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'tokens.css'), 'utf8');

type Palette = Record<string, string>;

/** The colour properties (without "--color-") of every rule whose selector names the theme. */
function palette(theme: 'light' | 'dark'): Palette {
  const result: Palette = {};
  for (const [, selector = '', body = ''] of tokensCss.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    if (!selector.includes(`[data-theme='${theme}']`)) continue;
    for (const [, name = '', value = ''] of body.matchAll(/--color-([\w-]+):\s*([^;]+);/g)) {
      result[name] = value.trim().toLowerCase();
    }
  }
  return result;
}

function luminance(hex: string): number {
  const match = /^#([0-9a-f]{6})$/.exec(hex);
  if (!match?.[1]) throw new Error(`not a six-digit colour: ${hex}`);
  const digits = match[1];
  const [r = 0, g = 0, b = 0] = [0, 2, 4].map((i) => {
    const c = parseInt(digits.slice(i, i + 2), 16) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** WCAG 2 contrast ratio, 1 to 21. */
function contrast(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return ((light ?? 0) + 0.05) / ((dark ?? 0) + 0.05);
}

const TEXT = 4.5; // WCAG AA, normal text
const NON_TEXT = 3; // WCAG AA, focus rings and control borders

const backgrounds = ['bg', 'surface', 'raised'];
const pairs: [foreground: string, background: string, minimum: number][] = [
  ...['text', 'muted'].flatMap((fg) =>
    [...backgrounds, 'hover'].map((bg): [string, string, number] => [fg, bg, TEXT]),
  ),
  ...['accent-text', 'positive', 'negative', 'warning'].flatMap((fg) =>
    backgrounds.map((bg): [string, string, number] => [fg, bg, TEXT]),
  ),
  ['on-accent', 'accent', TEXT],
  ['on-accent', 'accent-hover', TEXT],
  ['on-negative', 'negative', TEXT],
  ['on-negative', 'negative-hover', TEXT],
  ...backgrounds.map((bg): [string, string, number] => ['focus', bg, NON_TEXT]),
  ['control-border', 'surface', NON_TEXT],
  ['control-border', 'bg', NON_TEXT],
];

describe('contrast calculation', () => {
  it.each([
    ['#000000', '#ffffff', 21],
    ['#ffffff', '#ffffff', 1],
    ['#777777', '#ffffff', 4.48],
    ['#767676', '#ffffff', 4.54],
  ])('%s on %s is %d', (a, b, ratio) => {
    expect(contrast(a, b)).toBeCloseTo(ratio, 2);
  });
});

describe.each(['light', 'dark'] as const)('%s palette', (theme) => {
  const colors = palette(theme);

  it('keeps the native window background', () => {
    expect(colors.bg).toBe(theme === 'light' ? '#f4f5f7' : '#0b0d12');
  });

  it.each(pairs)('%s on %s reaches %d:1', (fg, bg, minimum) => {
    const foreground = colors[fg];
    const background = colors[bg];
    expect(foreground, `--color-${fg}`).toBeDefined();
    expect(background, `--color-${bg}`).toBeDefined();
    expect(contrast(foreground ?? '', background ?? '')).toBeGreaterThanOrEqual(minimum);
  });
});
