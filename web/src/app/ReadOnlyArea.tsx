import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { enforceReadOnly } from './readOnlyRule';

/**
 * The area around the routed screens. While `active`, the read-only rule holds inside it (see
 * `enforceReadOnly`) and the area is marked `data-readonly` for styling.
 */
export function ReadOnlyArea({ active, children }: { active: boolean; children?: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const root = ref.current;
    if (!active || !root) return;
    return enforceReadOnly(root);
  }, [active]);
  return (
    <div ref={ref} className="read-only-area" data-readonly={active ? '' : undefined}>
      {children}
    </div>
  );
}
