import { useEffect, useRef, type KeyboardEvent, type RefObject } from 'react';
import { menuEntries, moveInMenu } from '../../app/ui/menuKeys';
import { usePressOutside } from '../../app/ui/pressOutside';
import { usePopoverPlacement } from '../../app/ui/placePopover';
import type { RowAction, RowActionKey } from './actions';
import './transactions.css';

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
    menuEntries(menuRef.current)[0]?.focus({ preventScroll: true });
  }, []);
  // The actions button toggles the menu itself.
  usePressOutside(
    true,
    () => [menuRef.current, rowRef.current?.querySelector('.txn-actions-button')],
    () => {
      onClose(false);
    },
  );

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape' || event.key === 'Tab') {
      event.preventDefault();
      event.stopPropagation();
      onClose(true);
      return;
    }
    moveInMenu(event, menuRef.current);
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
