import { Check, ChevronDown } from 'lucide-react';
import { Fragment, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { usePopoverPlacement } from './placePopover';
import { scrollIntoList, typeAheadIndex, typesCharacter, useTypeAhead } from './typeAhead';
import { usePressOutside } from './pressOutside';

export interface SelectOption<V extends string = string> {
  value: V;
  label: string;
  /** Consecutive options of one group are shown under its heading. */
  group?: string;
}

export interface SelectProps<V extends string = string> {
  value: V | null | undefined;
  options: readonly SelectOption<V>[];
  /** The accessible name. */
  label: string;
  onChange: (value: V) => void;
  disabled?: boolean;
  id?: string;
  className?: string;
}

/** The list's own largest height; `placePopover` may make it smaller. */
export const SELECT_MAX_HEIGHT = 320;

/** Runs of consecutive options with the same group. */
function groupRuns<V extends string>(options: readonly SelectOption<V>[]) {
  const runs: { group: string | undefined; items: { option: SelectOption<V>; index: number }[] }[] =
    [];
  options.forEach((option, index) => {
    const last = runs[runs.length - 1];
    if (last && last.group === option.group) last.items.push({ option, index });
    else runs.push({ group: option.group, items: [{ option, index }] });
  });
  return runs;
}

/**
 * The drop-down select: a button showing the chosen option and a list box. The focus stays on
 * the button; the highlighted option is its active descendant.
 */
export function Select<V extends string = string>({
  value,
  options,
  label,
  onChange,
  disabled = false,
  id,
  className,
}: SelectProps<V>) {
  const baseId = useId();
  const listId = `${baseId}-list`;
  const optionId = (index: number) => `${baseId}-option-${String(index)}`;
  const rootRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(-1);
  const placement = usePopoverPlacement(open, rootRef, listRef, SELECT_MAX_HEIGHT);

  const matched = options.findIndex((o) => o.value === value);
  const selectedIndex = matched === -1 && options.length > 0 ? 0 : matched;
  const selected = options[selectedIndex];
  const last = options.length - 1;

  const openList = () => {
    setHighlight(selectedIndex);
    setOpen(true);
  };
  const pick = (index: number) => {
    const option = options[index];
    setOpen(false);
    if (option) onChange(option.value);
  };

  // A pointer press anywhere else closes the list.
  usePressOutside(
    open,
    () => [rootRef.current],
    () => {
      setOpen(false);
    },
  );

  // A select disabled while open closes.
  if (open && disabled) setOpen(false);

  // Keep the highlighted option inside the list's visible part.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!open || !list || highlight < 0) return;
    const option = list.querySelectorAll<HTMLElement>('[role="option"]')[highlight];
    if (option) scrollIntoList(option, list);
  }, [open, highlight, placement]);

  // Typing a letter moves the highlight to the next option that starts with what was typed.
  const typed = useTypeAhead();

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!open) {
      if (event.key === 'Enter' || event.key === ' ' || event.key === 'ArrowDown') {
        event.preventDefault();
        openList();
      }
      return;
    }
    switch (event.key) {
      case 'Escape':
        event.preventDefault();
        setOpen(false);
        break;
      case 'Tab':
        setOpen(false);
        break;
      case 'ArrowDown':
        event.preventDefault();
        setHighlight((h) => Math.min(h + 1, last));
        break;
      case 'ArrowUp':
        event.preventDefault();
        setHighlight((h) => Math.max(h - 1, 0));
        break;
      case 'Home':
        event.preventDefault();
        setHighlight(0);
        break;
      case 'End':
        event.preventDefault();
        setHighlight(last);
        break;
      case 'Enter':
      case ' ':
        event.preventDefault();
        if (highlight >= 0) pick(highlight);
        else setOpen(false);
        break;
      default:
        if (typesCharacter(event)) {
          const match = typeAheadIndex(
            options.map((option) => option.label),
            highlight,
            typed(event.key),
          );
          if (match >= 0) {
            event.preventDefault();
            setHighlight(match);
          }
        }
    }
  };

  return (
    <div ref={rootRef} className={className ? `select ${className}` : 'select'}>
      <button
        type="button"
        id={id}
        className="select-button"
        role="combobox"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && highlight >= 0 ? optionId(highlight) : undefined}
        disabled={disabled}
        onClick={() => {
          if (open) setOpen(false);
          else openList();
        }}
        onKeyDown={onKeyDown}
        // Space activates a button when released; it was handled when pressed.
        onKeyUp={(event) => {
          if (event.key === ' ') event.preventDefault();
        }}
      >
        <span className="select-value">{selected?.label ?? ''}</span>
        <ChevronDown className="select-chevron" aria-hidden="true" />
      </button>
      {open && (
        <div
          ref={listRef}
          id={listId}
          className="select-list"
          role="listbox"
          aria-label={label}
          data-above={placement.above ? '' : undefined}
          style={placement.maxHeight === null ? undefined : { maxHeight: placement.maxHeight }}
          // Keep the focus on the button.
          onMouseDown={(event) => {
            event.preventDefault();
          }}
        >
          {groupRuns(options).map((run) => {
            const items = run.items.map(({ option, index }) => (
              <div
                key={index}
                id={optionId(index)}
                className="select-option"
                role="option"
                aria-selected={index === selectedIndex}
                data-highlighted={index === highlight ? '' : undefined}
                onMouseMove={() => {
                  if (highlight !== index) setHighlight(index);
                }}
                onClick={() => {
                  pick(index);
                }}
              >
                <span className="select-option-label">{option.label}</span>
                {index === selectedIndex && <Check className="select-check" aria-hidden="true" />}
              </div>
            ));
            const first = run.items[0]?.index ?? 0;
            if (run.group === undefined) return <Fragment key={first}>{items}</Fragment>;
            const headingId = `${baseId}-group-${String(first)}`;
            return (
              <div key={first} role="group" aria-labelledby={headingId} className="select-group">
                <div id={headingId} className="select-group-heading" role="presentation">
                  {run.group}
                </div>
                {items}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
