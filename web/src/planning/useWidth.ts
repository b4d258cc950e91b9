import { useCallback, useEffect, useState } from 'react';

/**
 * The measured width of an element, `initial` until it is first measured. The returned ref is a
 * callback, so an element that appears later (a chart drawn once its data arrives) is measured too.
 */
export function useWidth(initial: number) {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState(initial);
  const ref = useCallback((node: HTMLElement | null) => {
    setElement(node);
  }, []);
  useEffect(() => {
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      const measured = entries[0]?.contentRect.width;
      if (measured) setWidth(measured);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, [element]);
  return [ref, width] as const;
}
