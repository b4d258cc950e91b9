import { useCallback, useLayoutEffect, useRef } from 'react';

type Find = () => HTMLElement | null | undefined;

const usable = (element: Element | null): element is HTMLElement =>
  element instanceof HTMLElement &&
  element.isConnected &&
  !(element as HTMLButtonElement).disabled &&
  !element.closest('[inert]');

/**
 * After an action whose control goes away or is locked while it runs, puts the focus on what
 * stands where the user acted once that can take it (the rows and cards re-render, buttons come
 * back from busy). `find` is asked after each render of the calling component until it returns an
 * element that can be focused. A focus the user has put on another control meanwhile is left alone.
 */
export function useFocusAfter(): (find: Find) => void {
  const pending = useRef<Find | null>(null);
  useLayoutEffect(() => {
    const find = pending.current;
    if (!find) return;
    const target = find();
    const active = document.activeElement;
    if (active !== target && active !== document.body && usable(active)) {
      // The user has moved on.
      pending.current = null;
      return;
    }
    if (!usable(target ?? null)) return;
    pending.current = null;
    if (active !== target) target?.focus();
  });
  return useCallback((find: Find) => {
    pending.current = find;
  }, []);
}
