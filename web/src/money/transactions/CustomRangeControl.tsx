import { CalendarDays, ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { addDays, addMonths, monthKey, monthTitle, MONTH_NAMES } from '../../app/format';
import { Button, TextButton } from '../../app/ui/Button';
import { usePopoverPlacement } from '../../app/ui/placePopover';
import { usePressOutside } from '../../app/ui/pressOutside';
import type { DayRange } from './query';
import {
  anchorMonth,
  chooseDay,
  dayMark,
  isCompleteRange,
  markedSpan,
  monthWeeks,
  rangeText,
  type MarkedSpan,
} from './range';
import './transactions.css';

const WEEKDAYS = [
  ['S', 'Sunday'],
  ['M', 'Monday'],
  ['T', 'Tuesday'],
  ['W', 'Wednesday'],
  ['T', 'Thursday'],
  ['F', 'Friday'],
  ['S', 'Saturday'],
] as const;

/** "March 4, 2025", the name a day's button is read by. */
function spokenDay(day: string): string {
  return `${MONTH_NAMES[Number(day.slice(5, 7)) - 1] ?? ''} ${String(Number(day.slice(8, 10)))}, ${day.slice(0, 4)}`;
}

export interface CustomRangeControlProps {
  /** The preset is "custom". */
  active: boolean;
  range: DayRange;
  /** The local calendar day; later days cannot be chosen. */
  today: string;
  /** A day was chosen: the range becomes the current preset (not before, so a cancel keeps the last). */
  onChange: (range: DayRange) => void;
}

/**
 * The custom date range: a button that reads "Custom", or the range while it is the current
 * preset, and a popover with two months side by side for choosing the first and last day.
 */
export function CustomRangeControl({ active, range, today, onChange }: CustomRangeControlProps) {
  const [open, setOpen] = useState(false);
  const [anchor, setAnchor] = useState(() => anchorMonth(range, today));
  const [hover, setHover] = useState<string | null>(null);
  // The day that takes the focus inside the grids (one tab stop for both months).
  const [focusDay, setFocusDay] = useState<string | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const [alignEnd, setAlignEnd] = useState(false);
  // Set when the focus is to move to the roving day once it is drawn.
  const moveFocus = useRef(false);
  const placement = usePopoverPlacement(open, rootRef, popoverRef);
  const describedBy = useId();

  const text = active && range.from ? rangeText(range) : 'Custom';
  const months = [anchor, addMonths(anchor, 1)];
  const span = markedSpan(range, hover);
  const lastMonth = monthKey(today);

  const openPopover = () => {
    const start = anchorMonth(range, today);
    setAnchor(start);
    setHover(null);
    setFocusDay(range.from || (monthKey(today) <= addMonths(start, 1) ? today : `${start}-01`));
    moveFocus.current = true;
    setOpen(true);
  };
  const close = (returnFocus: boolean) => {
    setOpen(false);
    setHover(null);
    if (returnFocus) buttonRef.current?.focus();
  };

  // The popover lines up with the button's left edge, or its right edge when there is no room.
  useLayoutEffect(() => {
    const root = rootRef.current;
    const popover = popoverRef.current;
    if (!open || !root || !popover) return;
    const left = root.getBoundingClientRect().left;
    setAlignEnd(left + popover.offsetWidth > window.innerWidth - 8);
  }, [open]);

  // A pointer press anywhere else closes it.
  usePressOutside(
    open,
    () => [rootRef.current],
    () => {
      close(false);
    },
  );

  // Opening the popover and the arrow keys move the focus to the roving day.
  const tabDay =
    focusDay !== null && monthKey(focusDay) >= anchor && monthKey(focusDay) <= addMonths(anchor, 1)
      ? focusDay
      : `${anchor}-01`;
  useEffect(() => {
    if (!open || !moveFocus.current) return;
    moveFocus.current = false;
    popoverRef.current
      ?.querySelector<HTMLButtonElement>(`[data-day="${tabDay}"]`)
      ?.focus({ preventScroll: true });
  }, [open, tabDay]);

  const choose = (day: string) => {
    const next = chooseDay(range, day);
    onChange(next);
    setFocusDay(day);
    if (isCompleteRange(next)) close(true);
  };

  const onGridKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const day = (event.target as HTMLElement).dataset.day;
    if (!day) return;
    const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const next = addDays(day, step);
    if (next > today) return;
    moveFocus.current = true;
    const month = monthKey(next);
    if (month < anchor) setAnchor(month);
    else if (month > addMonths(anchor, 1)) setAnchor(addMonths(month, -1));
    setFocusDay(next);
  };

  return (
    <div ref={rootRef} className="txn-range">
      <Button
        ref={buttonRef}
        kind="quiet"
        className="txn-preset txn-range-button"
        aria-label="Custom date range"
        aria-describedby={active && range.from ? describedBy : undefined}
        aria-pressed={active}
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={() => {
          if (open) close(false);
          else openPopover();
        }}
      >
        <CalendarDays aria-hidden="true" />
        <span id={describedBy}>{text}</span>
      </Button>
      {open && (
        <div
          ref={popoverRef}
          className="txn-range-popover"
          role="dialog"
          aria-label="Choose a date range"
          data-above={placement.above ? '' : undefined}
          data-align={alignEnd ? 'end' : 'start'}
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              event.stopPropagation();
              close(true);
            }
          }}
        >
          <div className="txn-range-nav">
            <button
              type="button"
              className="txn-icon-button"
              aria-label="Previous month"
              onClick={() => {
                setAnchor((month) => addMonths(month, -1));
              }}
            >
              <ChevronLeft aria-hidden="true" />
            </button>
            <button
              type="button"
              className="txn-icon-button"
              aria-label="Next month"
              disabled={addMonths(anchor, 1) >= lastMonth}
              onClick={() => {
                setAnchor((month) => addMonths(month, 1));
              }}
            >
              <ChevronRight aria-hidden="true" />
            </button>
          </div>
          <div
            className="txn-range-months"
            onKeyDown={onGridKeyDown}
            onMouseLeave={() => {
              setHover(null);
            }}
          >
            {months.map((month) => (
              <MonthGrid
                key={month}
                month={month}
                today={today}
                span={span}
                range={range}
                tabDay={tabDay}
                onHover={range.from && !range.to ? setHover : undefined}
                onChoose={choose}
              />
            ))}
          </div>
          <div className="txn-range-footer">
            <TextButton
              onClick={() => {
                onChange({ from: '', to: '' });
              }}
            >
              Clear
            </TextButton>
            <span className="txn-range-text" aria-live="polite">
              {rangeText(range)}
            </span>
          </div>
        </div>
      )}
    </div>
  );
}

function MonthGrid({
  month,
  today,
  span,
  range,
  tabDay,
  onHover,
  onChoose,
}: {
  month: string;
  today: string;
  span: MarkedSpan | null;
  range: DayRange;
  tabDay: string;
  onHover: ((day: string) => void) | undefined;
  onChoose: (day: string) => void;
}) {
  const captionId = useId();
  const weeks = monthWeeks(month);
  return (
    <table className="txn-month" aria-labelledby={captionId} role="grid">
      <caption id={captionId} className="txn-month-title">
        {monthTitle(Number(month.slice(0, 4)), Number(month.slice(5, 7)) - 1)}
      </caption>
      <thead>
        <tr>
          {WEEKDAYS.map(([letter, name]) => (
            <th key={name} scope="col" abbr={name}>
              <span aria-hidden="true">{letter}</span>
              <span className="visually-hidden">{name}</span>
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {weeks.map((week, w) => (
          <tr key={w}>
            {week.map((day, d) => {
              if (day === null) return <td key={d} />;
              const mark = dayMark(day, span);
              const future = day > today;
              // Pointing at a day, or reaching it with the keyboard, previews the range.
              const preview =
                onHover && !future
                  ? () => {
                      onHover(day);
                    }
                  : undefined;
              return (
                <td
                  key={d}
                  className="txn-day-cell"
                  data-in-range={mark.inRange ? '' : undefined}
                  data-start={mark.start && !mark.end ? '' : undefined}
                  data-end={mark.end && !mark.start ? '' : undefined}
                >
                  <button
                    type="button"
                    className="txn-day"
                    data-day={day}
                    data-today={day === today ? '' : undefined}
                    data-edge={mark.start || mark.end ? '' : undefined}
                    aria-label={spokenDay(day)}
                    aria-pressed={day === range.from || day === range.to}
                    disabled={future}
                    tabIndex={day === tabDay ? 0 : -1}
                    onMouseEnter={preview}
                    onFocus={preview}
                    onClick={() => {
                      onChoose(day);
                    }}
                  >
                    {Number(day.slice(8, 10))}
                  </button>
                </td>
              );
            })}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
