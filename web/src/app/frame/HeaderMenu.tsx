import { Check } from 'lucide-react';
import {
  createContext,
  use,
  useEffect,
  useId,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from 'react';
import { menuEntries, moveInMenu } from '../ui/menuKeys';
import { usePressOutside } from '../ui/pressOutside';

interface MenuControl {
  /** Closes the menu and gives the focus back to its button. */
  close: () => void;
}

const MenuContext = createContext<MenuControl | null>(null);

export interface HeaderMenuProps {
  /** The button's accessible name when its content is not enough. */
  label?: string;
  /** The menu's accessible name; the button's by default. */
  menuLabel?: string;
  /** The button's content. */
  button: ReactNode;
  buttonClassName: string;
  /** Extra class of the popover. */
  className?: string;
  /** Which edge of the button the popover lines up with. */
  align?: 'start' | 'end';
  children: ReactNode;
}

/**
 * A header button that opens a menu below it. The menu takes the focus on its first entry; the
 * arrow keys, Home and End move between entries; Escape closes it and returns the focus to the
 * button; Tab, a mouse press outside and choosing an entry close it.
 */
export function HeaderMenu({
  label,
  menuLabel,
  button,
  buttonClassName,
  className,
  align = 'start',
  children,
}: HeaderMenuProps) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();
  // Which entry takes the focus when the menu opens.
  const focusOnOpen = useRef<'first' | 'last'>('first');

  useEffect(() => {
    if (!open) return;
    const entries = menuEntries(menuRef.current);
    (focusOnOpen.current === 'last' ? entries[entries.length - 1] : entries[0])?.focus();
  }, [open]);
  usePressOutside(
    open,
    () => [rootRef.current],
    () => {
      setOpen(false);
    },
  );

  const close = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };

  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
    } else if (event.key === 'Tab') {
      // Tab goes on to the page's next control; the menu just closes.
      setOpen(false);
    } else {
      moveInMenu(event, menuRef.current);
    }
  };

  return (
    <div className="header-menu" ref={rootRef}>
      <button
        ref={buttonRef}
        type="button"
        className={buttonClassName}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => {
          focusOnOpen.current = 'first';
          setOpen((was) => !was);
        }}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            focusOnOpen.current = event.key === 'ArrowUp' ? 'last' : 'first';
            setOpen(true);
          } else if (event.key === 'Escape' && open) {
            event.preventDefault();
            setOpen(false);
          }
        }}
      >
        {button}
      </button>
      {open && (
        <div
          ref={menuRef}
          id={menuId}
          role="menu"
          aria-label={menuLabel ?? label}
          className={['header-menu-popover', className].filter(Boolean).join(' ')}
          data-align={align}
          data-window-drag="false"
          onKeyDown={onMenuKeyDown}
        >
          <MenuContext value={{ close }}>{children}</MenuContext>
        </div>
      )}
    </div>
  );
}

export interface MenuEntryProps {
  children: ReactNode;
  icon?: ReactNode;
  onSelect: () => void;
  tone?: 'negative';
  /** Marks the entry as the current choice of a set. */
  checked?: boolean;
}

/** One entry of a `HeaderMenu`; choosing it closes the menu, then runs `onSelect`. */
export function MenuEntry({ children, icon, onSelect, tone, checked }: MenuEntryProps) {
  const menu = use(MenuContext);
  return (
    <button
      type="button"
      role={checked === undefined ? 'menuitem' : 'menuitemradio'}
      aria-checked={checked}
      tabIndex={-1}
      className="menu-entry"
      data-tone={tone}
      onClick={() => {
        menu?.close();
        onSelect();
      }}
    >
      {icon ? <span className="menu-entry-icon">{icon}</span> : null}
      <span className="menu-entry-label">{children}</span>
      {checked ? <Check className="menu-entry-check" aria-hidden="true" /> : null}
    </button>
  );
}

export function MenuSeparator() {
  return <div role="separator" className="menu-separator" />;
}

/**
 * Entries of a menu under a heading (a title, who is signed in): the heading names the group, so
 * screen readers announce it on entering the group.
 */
export function MenuGroup({ heading, children }: { heading: ReactNode; children: ReactNode }) {
  const headingId = useId();
  return (
    <div role="group" aria-labelledby={headingId} className="menu-group">
      <div id={headingId} className="menu-heading">
        {heading}
      </div>
      {children}
    </div>
  );
}
