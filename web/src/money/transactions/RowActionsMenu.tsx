import { useEffect, useRef, type KeyboardEvent, type RefObject } from 'react';
import { usePopoverPlacement } from '../../app/ui/placePopover';
import type { RowAction, RowActionKey } from './actions';

export interface RowActionsMenuProps {
  actions: readonly RowAction[];
  /** The row: the menu opens below it, or above when there is no room. */
  rowRef: RefObject<HTMLElement | null>;
  onChoose: (key: RowActionKey) => void;
  /** Escape or Tab (the focus goes back to the actions button), or a pointer press outside. */
  onClose: (returnFocus: boolean) => void;
}

/**
 * The actions of one row. The first item takes the focus; Up and Down move with wrap-around, Home
 * and End jump.
 */
export function RowActionsMenu({ actions, rowRef, onChoose, onClose }: RowActionsMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const placement = usePopoverPlacement(true, rowRef, menuRef);

  useEffect(() => {
    menuRef.current
      ?.querySelector<HTMLElement>('[role="menuitem"]')
      ?.focus({ preventScroll: true });
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target;
      if (!(target instanceof Node)) return;
      // The actions button toggles the menu itself.
      const toggle = rowRef.current?.querySelector('.txn-actions-button');
      if (menuRef.current?.contains(target) || toggle?.contains(target)) return;
      onClose(false);
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown);
    };
  }, [onClose, rowRef]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const items = [
      ...(menuRef.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]') ?? []),
    ];
    const index = items.indexOf(document.activeElement as HTMLButtonElement);
    let next: HTMLButtonElement | undefined;
    switch (event.key) {
      case 'Escape':
      case 'Tab':
        event.preventDefault();
        event.stopPropagation();
        onClose(true);
        return;
      case 'ArrowDown':
        next = items[(index + 1) % items.length];
        break;
      case 'ArrowUp':
        next = items[index <= 0 ? items.length - 1 : index - 1];
        break;
      case 'Home':
        next = items[0];
        break;
      case 'End':
        next = items[items.length - 1];
        break;
      default:
        return;
    }
    event.preventDefault();
    next?.focus();
  };

  return (
    <div
      ref={menuRef}
      role="menu"
      aria-label="Transaction actions"
      className="txn-menu"
      data-above={placement.above ? '' : undefined}
      style={placement.maxHeight === null ? undefined : { maxHeight: placement.maxHeight }}
      onKeyDown={onKeyDown}
      // A click inside the menu is not a click on the row.
      onClick={(event) => {
        event.stopPropagation();
      }}
    >
      {actions.map((action) => (
        <button
          key={action.key}
          type="button"
          role="menuitem"
          tabIndex={-1}
          className="txn-menu-item"
          data-separated={action.key === 'details' && actions.length > 1 ? '' : undefined}
          onClick={() => {
            onChoose(action.key);
          }}
        >
          {action.label}
        </button>
      ))}
    </div>
  );
}
