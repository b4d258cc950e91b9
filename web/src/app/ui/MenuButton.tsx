import {
  useEffect,
  useId,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type ReactNode,
} from 'react';
import { flushSync } from 'react-dom';
import { Button, type ButtonKind } from './Button';
import { menuEntries, moveInMenu } from './menuKeys';
import { usePressOutside } from './pressOutside';
import './menuButton.css';

export interface MenuItem {
  key: string;
  label: string;
  /** A second, smaller line under the label. */
  description?: string;
  icon?: ReactNode;
  disabled?: boolean;
  tone?: 'negative';
  /** Draws a divider above the item. */
  separatorBefore?: boolean;
  onSelect: () => void;
}

export interface MenuButtonProps {
  /** The button's content. */
  children: ReactNode;
  /** The button's accessible name when its content is only an icon. */
  label?: string;
  /** The menu's accessible name; the button's by default. */
  menuLabel?: string;
  items: readonly MenuItem[];
  kind?: ButtonKind;
  className?: string;
  disabled?: boolean;
  /**
   * Working on a chosen item: the button does not open, yet stays focusable (it is marked
   * disabled for assistive technology only), so the focus is not lost while the work runs.
   */
  busy?: boolean;
  title?: string;
  /** Which edge of the button the menu lines up with. */
  align?: 'start' | 'end';
}

/**
 * A button that opens a menu of actions below it.
 *
 * Keyboard: on the closed button, Down or Up Arrow opens the menu on its first or last enabled
 * item; inside, Down and Up move with wrap-around, Home and End go to the first and last item, Tab
 * and Escape close it and focus the button. A pointer press outside, or the focus leaving it,
 * closes it too. Choosing an item closes the menu, focuses the button, then runs the item.
 */
export function MenuButton({
  children,
  label,
  menuLabel,
  items,
  kind = 'secondary',
  className,
  disabled,
  busy = false,
  title,
  align = 'end',
}: MenuButtonProps) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const focusOnOpen = useRef<'first' | 'last'>('first');

  useEffect(() => {
    if (!open) return;
    const entries = menuEntries(menuRef.current);
    const target = focusOnOpen.current === 'last' ? entries[entries.length - 1] : entries[0];
    (target ?? menuRef.current)?.focus({ preventScroll: true });
  }, [open]);
  usePressOutside(
    open,
    () => [rootRef.current],
    () => {
      setOpen(false);
    },
  );

  // A button that becomes disabled (busy, read-only) takes its menu with it.
  if (open && (disabled || busy)) setOpen(false);

  const closeToButton = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };

  const openWith = (focus: 'first' | 'last') => {
    if (busy) return;
    focusOnOpen.current = focus;
    setOpen(true);
  };

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape' || event.key === 'Tab') {
      event.preventDefault();
      event.stopPropagation();
      closeToButton();
      return;
    }
    moveInMenu(event, menuRef.current);
  };

  const onMenuBlur = (event: FocusEvent<HTMLDivElement>) => {
    // Focus moving to the button is left to its own click, which toggles the menu.
    const to = event.relatedTarget;
    if (to instanceof Node && rootRef.current?.contains(to)) return;
    setOpen(false);
  };

  return (
    <div className="acct-menu" ref={rootRef}>
      <Button
        ref={buttonRef}
        kind={kind}
        className={className}
        disabled={disabled}
        aria-disabled={busy || undefined}
        title={title}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => {
          if (open) setOpen(false);
          else openWith('first');
        }}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            openWith(event.key === 'ArrowUp' ? 'last' : 'first');
          } else if (event.key === 'Escape' && open) {
            event.preventDefault();
            setOpen(false);
          }
        }}
      >
        {children}
      </Button>
      {open && (
        <div
          ref={menuRef}
          id={menuId}
          role="menu"
          tabIndex={-1}
          aria-label={menuLabel ?? label}
          className="acct-menu-popover"
          data-align={align}
          onKeyDown={onMenuKeyDown}
          onBlur={onMenuBlur}
        >
          {items.map((item) => (
            <MenuItemButton
              key={item.key}
              item={item}
              onChoose={() => {
                // The menu is gone and the button focused before the item's action runs, so
                // whatever the action opens starts from the button.
                flushSync(closeToButton);
                item.onSelect();
              }}
            />
          ))}
        </div>
      )}
    </div>
  );
}

function MenuItemButton({ item, onChoose }: { item: MenuItem; onChoose: () => void }) {
  const id = useId();
  return (
    <>
      {item.separatorBefore && <div role="separator" className="acct-menu-separator" />}
      <button
        type="button"
        role="menuitem"
        tabIndex={-1}
        className="acct-menu-item"
        data-tone={item.tone}
        disabled={item.disabled}
        aria-labelledby={`${id}-label`}
        aria-describedby={item.description ? `${id}-description` : undefined}
        onClick={onChoose}
      >
        {item.icon ? (
          <span className="acct-menu-item-icon" aria-hidden="true">
            {item.icon}
          </span>
        ) : null}
        <span className="acct-menu-item-text">
          <span id={`${id}-label`} className="acct-menu-item-label">
            {item.label}
          </span>
          {item.description ? (
            <span id={`${id}-description`} className="acct-menu-item-description">
              {item.description}
            </span>
          ) : null}
        </span>
      </button>
    </>
  );
}
