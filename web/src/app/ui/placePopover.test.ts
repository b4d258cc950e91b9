import { describe, expect, it } from 'vitest';
import { placePopover } from './placePopover';

describe('placePopover', () => {
  // A 30 px tall parent.
  it.each([
    // room below: opens below, no limit
    [800, 100, 200, { above: false, maxHeight: null }],
    // exactly the room below (800 - 130 - 8 = 662)
    [800, 100, 662, { above: false, maxHeight: null }],
    // too tall below, less room above: stays below, limited to the room below
    [800, 300, 600, { above: false, maxHeight: 462 }],
    // too tall below, more room above: opens above, fits there
    [800, 600, 300, { above: true, maxHeight: null }],
    // too tall for either side: above (more room), limited to the room above
    [800, 600, 700, { above: true, maxHeight: 592 }],
    // as much room above as below: stays below
    [800, 385, 400, { above: false, maxHeight: 377 }],
    // a short window: the limit never goes under 120 px
    [200, 80, 320, { above: false, maxHeight: 120 }],
    [200, 100, 320, { above: true, maxHeight: 120 }],
    // the parent is partly below the window's edge: opens above
    [800, 790, 200, { above: true, maxHeight: null }],
  ])('window %d, parent at %d, popover %d px: %o', (windowHeight, top, height, placement) => {
    expect(
      placePopover({
        parentTop: top,
        parentBottom: top + 30,
        popoverHeight: height,
        windowHeight,
      }),
    ).toEqual(placement);
  });
});
