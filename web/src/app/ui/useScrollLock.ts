import { useEffect } from 'react';

/**
 * While the calling component is shown, the page behind it does not scroll: the application's
 * main area and the document keep their place (wheel, keys and touch move nothing there).
 */
export function useScrollLock(): void {
  useEffect(() => {
    const scrollers = [
      document.querySelector<HTMLElement>('.app-main'),
      document.scrollingElement ?? document.documentElement,
    ].filter((element): element is HTMLElement => element instanceof HTMLElement);
    const before = scrollers.map((element) => element.style.overflow);
    for (const element of scrollers) element.style.overflow = 'hidden';
    return () => {
      scrollers.forEach((element, i) => {
        element.style.overflow = before[i] ?? '';
      });
    };
  }, []);
}
