// The console's list keys: "/" to search, "j" and "k" through the rows, Escape to close.

import { useEffect, useRef } from 'react';

const TYPING_ROLES = new Set(['textbox', 'combobox', 'listbox', 'searchbox']);

/** Whether the console leaves this key alone: typed into a field, with a modifier, handled, or under a modal. */
export function ignoresKey(event: KeyboardEvent): boolean {
  if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return true;
  if (document.querySelector('[aria-modal="true"]')) return true;
  const target = event.target;
  if (!(target instanceof Element)) return false;
  if (target.closest('input, select, textarea, [contenteditable=""], [contenteditable="true"]'))
    return true;
  const role = target.closest('[role]')?.getAttribute('role');
  return role !== undefined && role !== null && TYPING_ROLES.has(role);
}

/** The row "j" (+1) or "k" (−1) selects: the first with none selected; at either end it stays. */
export function stepSelection(
  ids: readonly string[],
  selected: string | null,
  step: 1 | -1,
): string | null {
  if (ids.length === 0) return selected;
  const at = selected === null ? -1 : ids.indexOf(selected);
  if (at === -1) return ids[0] ?? null;
  return ids[Math.min(ids.length - 1, Math.max(0, at + step))] ?? selected;
}

export interface ListKeys {
  /** "/" focuses it. */
  search?: () => HTMLElement | null;
  /** "j" and "k" move the selection through these rows. */
  rows?: { ids: readonly string[]; selected: string | null; select: (id: string) => void };
  /** Escape runs it. */
  escape?: () => void;
}

/** Listens for the list keys on the document while the page is shown. */
export function useListKeys(keys: ListKeys): void {
  const latest = useRef(keys);
  useEffect(() => {
    latest.current = keys;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (ignoresKey(event)) return;
      const { search, rows, escape } = latest.current;
      if (event.key === '/' && search) {
        const field = search();
        if (!field) return;
        event.preventDefault();
        field.focus();
      } else if ((event.key === 'j' || event.key === 'k') && rows) {
        const next = stepSelection(rows.ids, rows.selected, event.key === 'j' ? 1 : -1);
        if (next === null || next === rows.selected) return;
        event.preventDefault();
        rows.select(next);
      } else if (event.key === 'Escape' && escape) {
        event.preventDefault();
        escape();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
    };
  }, []);
}
