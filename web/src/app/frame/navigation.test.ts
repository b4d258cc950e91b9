import { describe, expect, it } from 'vitest';
import { isNavActive, NAV_GROUPS, NAV_SETTINGS } from './navigation';

describe('isNavActive', () => {
  it.each([
    ['/', '/', true],
    ['/', '/accounts', false],
    ['/', '/settings/profile', false],
    ['/accounts', '/accounts', true],
    ['/accounts', '/accounts/123', true],
    ['/accounts', '/accounts/', true],
    ['/accounts', '/accountsx', false],
    ['/accounts', '/', false],
    ['/settings', '/settings/household', true],
    ['/rules', '/recurring', false],
  ])('link %s at %s: %s', (to, pathname, active) => {
    expect(isNavActive(to, pathname)).toBe(active);
  });

  it('exactly one link is active on every page of the navigation', () => {
    const links = [...NAV_GROUPS.flatMap((g) => g.links), NAV_SETTINGS];
    for (const page of links) {
      expect(links.filter((l) => isNavActive(l.to, page.to)).map((l) => l.to)).toEqual([page.to]);
    }
  });
});
