import type { KeyboardEvent } from 'react';

const ENTRY = '[role="menuitem"], [role="menuitemradio"], [role="menuitemcheckbox"]';

/** The entries of a menu that can take the focus, in order. */
export function menuEntries(menu: HTMLElement | null): HTMLElement[] {
  if (!menu) return [];
  return [...menu.querySelectorAll<HTMLElement>(ENTRY)].filter(
    (entry) => !entry.hasAttribute('disabled'),
  );
}

/**
 * The keys every menu shares: Down and Up move the focus between the entries of `menu` with
 * wrap-around, Home and End go to the first and last. Answers whether the key was one of them
 * (and then keeps the page from scrolling).
 */
export function moveInMenu(event: KeyboardEvent, menu: HTMLElement | null): boolean {
  const entries = menuEntries(menu);
  const at = entries.indexOf(document.activeElement as HTMLElement);
  let next: HTMLElement | undefined;
  switch (event.key) {
    case 'ArrowDown':
      next = entries[(at + 1) % entries.length];
      break;
    case 'ArrowUp':
      next = entries[at <= 0 ? entries.length - 1 : at - 1];
      break;
    case 'Home':
      next = entries[0];
      break;
    case 'End':
      next = entries[entries.length - 1];
      break;
    default:
      return false;
  }
  event.preventDefault();
  next?.focus();
  return true;
}
