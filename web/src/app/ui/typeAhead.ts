import { useCallback, useRef } from 'react';

/** How long a pause ends a typed prefix, so the next letter starts a new search. */
export const TYPE_AHEAD_PAUSE_MS = 700;

/**
 * The option a typed prefix moves to: the next label after `from` that starts with `query`
 * (case-insensitive), wrapping round. One letter pressed again steps through the labels that
 * start with it; a longer prefix stays on the current label while it still matches. -1 when no
 * label matches.
 */
export function typeAheadIndex(labels: readonly string[], from: number, query: string): number {
  const wanted = query.toLocaleLowerCase('en-US');
  if (wanted === '' || labels.length === 0) return -1;
  const letters = Array.from(wanted);
  const first = letters[0] ?? '';
  const repeated = letters.every((letter) => letter === first);
  const prefix = repeated ? first : wanted;
  const start = repeated ? from + 1 : Math.max(from, 0);
  for (let step = 0; step < labels.length; step += 1) {
    const index = (start + step + labels.length) % labels.length;
    if ((labels[index] ?? '').trim().toLocaleLowerCase('en-US').startsWith(prefix)) return index;
  }
  return -1;
}

/** True for a key press that types a character (no Ctrl, Alt or Meta held). */
export const typesCharacter = (event: {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}) =>
  event.key.length === 1 && event.key !== ' ' && !event.ctrlKey && !event.altKey && !event.metaKey;

/**
 * Keeps the prefix typed so far: call it with each typed character and it returns the prefix,
 * started afresh after a pause.
 */
export function useTypeAhead(): (character: string) => string {
  const typed = useRef({ text: '', at: 0 });
  return useCallback((character: string) => {
    const now = Date.now();
    const text =
      now - typed.current.at > TYPE_AHEAD_PAUSE_MS ? character : typed.current.text + character;
    typed.current = { text, at: now };
    return text;
  }, []);
}

/**
 * Scrolls `list` (and nothing else) just enough to show `option` whole: a focus moved with
 * `preventScroll`, or an active descendant, is otherwise left below the visible part.
 */
export function scrollIntoList(option: HTMLElement, list: HTMLElement): void {
  const top =
    option.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
  const bottom = top + option.offsetHeight;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
}
