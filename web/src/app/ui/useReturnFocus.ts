import { useEffect, useRef, type RefObject } from 'react';

/**
 * For a part of the page that opens in place of, or beside, the control that opened it (an
 * inline form): when `open` turns false while the focus was inside the part, the focus is left on
 * the document body; it goes to `target` instead, so a keyboard user carries on from there.
 */
export function useReturnFocus(open: boolean, target: RefObject<HTMLElement | null>): void {
  const wasOpen = useRef(open);
  useEffect(() => {
    if (open) {
      wasOpen.current = true;
      return;
    }
    if (!wasOpen.current) return;
    wasOpen.current = false;
    const active = document.activeElement;
    if (active === null || active === document.body) target.current?.focus();
  }, [open, target]);
}
