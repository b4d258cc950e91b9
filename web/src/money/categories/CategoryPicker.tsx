import { Check } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type JSX,
  type KeyboardEvent,
} from 'react';
import { categoryLabel } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { placePopover } from '../../app/ui/placePopover';
import { usePressOutside } from '../../app/ui/pressOutside';
import {
  scrollIntoList,
  typeAheadIndex,
  typesCharacter,
  useTypeAhead,
} from '../../app/ui/typeAhead';
import './categoryPicker.css';

export interface CategoryPickerProps {
  /** The control that opened it; the picker opens below it, or above when there is more room. */
  anchor: HTMLElement;
  /** Where the focus goes back to when the picker closes; the anchor when absent. */
  returnFocusTo?: HTMLElement | undefined;
  /** Marked as the current category. */
  current: string | null;
  categories: string[];
  heading?: string;
  /** The new-name button: "Set", "Save". */
  confirmLabel: string;
  saving: boolean;
  error?: string | null;
  /** A trimmed, non-blank name; never called while saving. */
  onChoose: (name: string) => void;
  /** "Cancel", Escape, or a pointer press outside the picker. */
  onCancel: () => void;
}

/** The picker's own largest height; less when the window has no room for it. */
const PICKER_MAX_HEIGHT = 440;
/** Space between the anchor and the picker, and between the picker and the window's sides. */
const GAP = 4;
const SIDE_MARGIN = 8;

interface Position {
  left: number;
  top: number | null;
  bottom: number | null;
  maxHeight: number;
}

const samePosition = (a: Position | null, b: Position) =>
  a !== null &&
  a.left === b.left &&
  a.top === b.top &&
  a.bottom === b.bottom &&
  a.maxHeight === b.maxHeight;

/**
 * A popover for choosing a category or typing a new one. It draws where it is mounted (so a
 * read-only area covers it) but is positioned against `anchor` in the window, and follows it when
 * the page scrolls or the window is resized.
 *
 * Keyboard: the focus starts on the current category (else the first, else the name field), which
 * the list scrolls to; Up, Down, Home and End move between the categories and a typed letter to
 * the next one starting with it; Tab stays inside; Escape cancels and the focus goes back to the
 * anchor (or `returnFocusTo`).
 */
export function CategoryPicker({
  anchor,
  returnFocusTo,
  current,
  categories,
  heading,
  confirmLabel,
  saving,
  error = null,
  onChoose,
  onCancel,
}: CategoryPickerProps): JSX.Element {
  const id = useId();
  const rootRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const [name, setName] = useState('');
  const [position, setPosition] = useState<Position | null>(null);
  const currentIndex = current === null ? -1 : categories.indexOf(current);
  // The one category button reached with Tab; the arrows move between the others.
  const [rovingIndex, setRovingIndex] = useState(Math.max(currentIndex, 0));

  const choose = (raw: string) => {
    const trimmed = raw.trim();
    if (trimmed === '' || saving) return;
    onChoose(trimmed);
  };

  const measure = useCallback(() => {
    const root = rootRef.current;
    const list = listRef.current;
    if (!root || !list || !anchor.isConnected) return;
    const rect = anchor.getBoundingClientRect();
    // The height it would take without a limit: the list scrolls inside it when it is limited.
    const natural = root.offsetHeight - list.clientHeight + list.scrollHeight;
    const placement = placePopover({
      parentTop: rect.top,
      parentBottom: rect.bottom,
      popoverHeight: Math.min(natural, PICKER_MAX_HEIGHT),
      windowHeight: window.innerHeight,
    });
    const widest = window.innerWidth - root.offsetWidth - SIDE_MARGIN;
    const next: Position = {
      left: Math.max(SIDE_MARGIN, Math.min(rect.left, widest)),
      top: placement.above ? null : rect.bottom + GAP,
      bottom: placement.above ? window.innerHeight - rect.top + GAP : null,
      maxHeight: Math.min(placement.maxHeight ?? PICKER_MAX_HEIGHT, PICKER_MAX_HEIGHT),
    };
    setPosition((previous) => (samePosition(previous, next) ? previous : next));
  }, [anchor]);

  // Measured after every render (an error line changes the height) and whenever anything scrolls.
  useLayoutEffect(measure);
  useEffect(() => {
    window.addEventListener('resize', measure);
    document.addEventListener('scroll', measure, true);
    return () => {
      window.removeEventListener('resize', measure);
      document.removeEventListener('scroll', measure, true);
    };
  }, [measure]);

  // The focus starts inside once the picker stands beside its anchor (a hidden element takes no
  // focus, and focusing one still at the window's corner would scroll the page to it), and goes
  // back to the anchor, unless the user has put it elsewhere. Neither move scrolls anything.
  const placed = position !== null;
  const focused = useRef(false);
  useLayoutEffect(() => {
    if (!placed || focused.current) return;
    focused.current = true;
    const root = rootRef.current;
    const start =
      root?.querySelector<HTMLElement>('.category-picker-option[aria-current="true"]') ??
      root?.querySelector<HTMLElement>('.category-picker-option') ??
      inputRef.current;
    start?.focus({ preventScroll: true });
    if (start && listRef.current?.contains(start)) scrollIntoList(start, listRef.current);
  }, [placed]);
  useEffect(() => {
    const root = rootRef.current;
    return () => {
      const active = document.activeElement;
      const lost = active === null || active === document.body || root?.contains(active);
      const target = returnFocusTo ?? anchor;
      if (lost && target.isConnected) target.focus({ preventScroll: true });
    };
  }, [anchor, returnFocusTo]);

  // A pointer press anywhere else cancels.
  usePressOutside(true, () => [rootRef.current], onCancel);

  // Buttons are disabled while saving; the focus must not go down with them.
  useEffect(() => {
    const root = rootRef.current;
    const active = document.activeElement;
    if (saving && root && active instanceof HTMLButtonElement && root.contains(active)) {
      root.focus({ preventScroll: true });
    }
  }, [saving]);

  const options = () => [
    ...(listRef.current?.querySelectorAll<HTMLButtonElement>('.category-picker-option') ?? []),
  ];

  // Typing a letter on the list moves to the next category that starts with what was typed.
  const typed = useTypeAhead();
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onCancel();
      return;
    }
    if (event.key === 'Tab') {
      keepTabInside(event, rootRef.current);
      return;
    }
    const list = options();
    const index = list.indexOf(document.activeElement as HTMLButtonElement);
    if (index === -1) return;
    let next: number;
    switch (event.key) {
      case 'ArrowDown':
        next = Math.min(index + 1, list.length - 1);
        break;
      case 'ArrowUp':
        next = Math.max(index - 1, 0);
        break;
      case 'Home':
        next = 0;
        break;
      case 'End':
        next = list.length - 1;
        break;
      default:
        if (!typesCharacter(event)) return;
        next = typeAheadIndex(
          categories.map((category) => categoryLabel(category)),
          index,
          typed(event.key),
        );
        if (next < 0) return;
    }
    event.preventDefault();
    list[next]?.focus();
  };

  const style: CSSProperties = position
    ? {
        left: position.left,
        top: position.top ?? undefined,
        bottom: position.bottom ?? undefined,
        maxHeight: position.maxHeight,
      }
    : { left: 0, top: 0, visibility: 'hidden' };

  return (
    <div
      ref={rootRef}
      className="category-picker"
      role="dialog"
      aria-labelledby={heading ? `${id}-heading` : undefined}
      aria-label={heading ? undefined : 'Choose a category'}
      tabIndex={-1}
      style={style}
      data-above={position?.bottom != null ? '' : undefined}
      onKeyDown={onKeyDown}
    >
      {heading && (
        <p className="category-picker-heading" id={`${id}-heading`}>
          {heading}
        </p>
      )}
      <div ref={listRef} className="category-picker-list">
        {categories.length === 0 && <p className="category-picker-none">No categories yet.</p>}
        {categories.map((category, index) => (
          <button
            key={`${category}\n${String(index)}`}
            type="button"
            className="category-picker-option"
            aria-current={index === currentIndex ? 'true' : undefined}
            tabIndex={index === rovingIndex ? 0 : -1}
            disabled={saving}
            onFocus={() => {
              setRovingIndex(index);
            }}
            onClick={() => {
              choose(category);
            }}
          >
            <span className="category-picker-option-label">{categoryLabel(category)}</span>
            {index === currentIndex && (
              <Check className="category-picker-check" aria-hidden="true" />
            )}
          </button>
        ))}
      </div>
      <div className="category-picker-new">
        <input
          ref={inputRef}
          className="input"
          type="text"
          aria-label="New category"
          placeholder="New category"
          autoComplete="off"
          maxLength={40}
          value={name}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? `${id}-error` : undefined}
          onChange={(event) => {
            setName(event.target.value);
          }}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              choose(name);
            }
          }}
        />
        <Button
          kind="primary"
          disabled={saving || name.trim() === ''}
          onClick={() => {
            choose(name);
          }}
        >
          {saving ? 'Saving…' : confirmLabel}
        </Button>
      </div>
      {error && (
        <p className="category-picker-error" id={`${id}-error`} role="alert">
          {error}
        </p>
      )}
      <div className="category-picker-footer">
        <Button kind="quiet" onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </div>
  );
}

/** Tab and Shift+Tab cycle through the picker's own controls. */
function keepTabInside(event: KeyboardEvent, root: HTMLElement | null) {
  if (!root) return;
  const focusable = [
    ...root.querySelectorAll<HTMLElement>(
      'button:not([disabled]):not([tabindex="-1"]), input:not([disabled])',
    ),
  ];
  const first = focusable[0];
  const last = focusable[focusable.length - 1];
  if (!first || !last) {
    event.preventDefault();
    return;
  }
  const active = document.activeElement;
  if (event.shiftKey && (active === first || active === root)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}
