import { useEffect, useEffectEvent } from 'react';

/**
 * While `active`, calls `onOutside` when a pointer is pressed anywhere but on `inside` (the menu,
 * and whatever else counts as part of it, such as the button that toggles it).
 */
export function usePressOutside(
  active: boolean,
  inside: () => ReadonlyArray<Element | null | undefined>,
  onOutside: () => void,
): void {
  const onPress = useEffectEvent((event: PointerEvent) => {
    const target = event.target;
    if (!(target instanceof Node)) return;
    if (inside().some((element) => element?.contains(target))) return;
    onOutside();
  });
  useEffect(() => {
    if (!active) return;
    document.addEventListener('pointerdown', onPress);
    return () => {
      document.removeEventListener('pointerdown', onPress);
    };
  }, [active]);
}
