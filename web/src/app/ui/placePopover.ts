import { useLayoutEffect, useState, type RefObject } from 'react';

/** Distance kept between a popover and the window's top or bottom edge. */
export const POPOVER_MARGIN = 8;
/** A popover is never limited to less than this height. */
export const POPOVER_MIN_HEIGHT = 120;

export interface PopoverMeasure {
  /** Top and bottom edge of the positioned parent, in window coordinates. */
  parentTop: number;
  parentBottom: number;
  /** The popover's own height, before any limit. */
  popoverHeight: number;
  windowHeight: number;
}

export interface PopoverPlacement {
  above: boolean;
  /** Height limit in px, or null when the popover fits. */
  maxHeight: number | null;
}

/**
 * Opens above only when the popover does not fit below and there is more room above; limits the
 * height to the chosen side's room when it does not fit there either, but not below 120 px.
 */
export function placePopover({
  parentTop,
  parentBottom,
  popoverHeight,
  windowHeight,
}: PopoverMeasure): PopoverPlacement {
  const below = windowHeight - parentBottom - POPOVER_MARGIN;
  const aboveSpace = parentTop - POPOVER_MARGIN;
  const above = popoverHeight > below && aboveSpace > below;
  const space = above ? aboveSpace : below;
  return {
    above,
    maxHeight: popoverHeight > space ? Math.max(space, POPOVER_MIN_HEIGHT) : null,
  };
}

const BELOW: PopoverPlacement = { above: false, maxHeight: null };

/**
 * Places an open popover against its positioned parent, before it paints, and again when the
 * window is resized. `cap` is the popover's own largest height (its CSS max-height).
 */
export function usePopoverPlacement(
  open: boolean,
  parentRef: RefObject<HTMLElement | null>,
  popoverRef: RefObject<HTMLElement | null>,
  cap = Infinity,
): PopoverPlacement {
  const [placement, setPlacement] = useState(BELOW);

  useLayoutEffect(() => {
    if (!open) return;
    const measure = () => {
      const parent = parentRef.current;
      const popover = popoverRef.current;
      if (!parent || !popover) return;
      const rect = parent.getBoundingClientRect();
      // The full content height, borders included, whatever limit is applied right now.
      const borders = popover.offsetHeight - popover.clientHeight;
      const next = placePopover({
        parentTop: rect.top,
        parentBottom: rect.bottom,
        popoverHeight: Math.min(popover.scrollHeight + borders, cap),
        windowHeight: window.innerHeight,
      });
      setPlacement((current) =>
        current.above === next.above && current.maxHeight === next.maxHeight ? current : next,
      );
    };
    measure();
    window.addEventListener('resize', measure);
    return () => {
      window.removeEventListener('resize', measure);
    };
  }, [open, parentRef, popoverRef, cap]);

  return open ? placement : BELOW;
}
