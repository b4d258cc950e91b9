import { CalendarDays, ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useRef, useState, type Ref } from 'react';
import { localDateKey, monthTitle } from '../format';
import { dayKey, monthGrid, normalizedDateText, parseDateText } from './dateInput';
import { usePopoverPlacement } from './placePopover';
import './dateField.css';

export interface DateFieldProps {
  /** The text in the field: a day "YYYY-MM-DD" once it reads as one, else what was typed. */
  value: string;
  onChange: (text: string) => void;
  id?: string;
  'aria-describedby'?: string;
  'aria-invalid'?: boolean;
  'aria-label'?: string;
  disabled?: boolean;
  ref?: Ref<HTMLInputElement>;
}

const WEEKDAYS = ['S', 'M', 'T', 'W', 'T', 'F', 'S'];
const WEEKDAY_NAMES = [
  'Sunday',
  'Monday',
  'Tuesday',
  'Wednesday',
  'Thursday',
  'Friday',
  'Saturday',
];

interface Shown {
  year: number;
  monthIndex: number;
}

function shownFor(value: string): Shown {
  const day = parseDateText(value) ?? localDateKey(new Date());
  return { year: Number(day.slice(0, 4)), monthIndex: Number(day.slice(5, 7)) - 1 };
}

/**
 * A date typed as text ("2027-04-01" or "4/1/2027") with a calendar to pick it from. Leaving the
 * field writes a typed date in its canonical form; anything else stays as typed for the form to judge.
 */
export function DateField({ value, onChange, id, disabled, ref, ...aria }: DateFieldProps) {
  const [open, setOpen] = useState(false);
  const [shown, setShown] = useState<Shown>(() => shownFor(value));
  const rootRef = useRef<HTMLDivElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const toggleRef = useRef<HTMLButtonElement>(null);
  const placement = usePopoverPlacement(open, rootRef, popoverRef);
  const selected = parseDateText(value);

  const close = (focusToggle = true) => {
    setOpen(false);
    if (focusToggle) toggleRef.current?.focus();
  };

  // A pointer press outside closes the calendar.
  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPointer, true);
    return () => {
      document.removeEventListener('pointerdown', onPointer, true);
    };
  }, [open]);

  // The chosen day, else the first, takes the focus when the calendar opens.
  useEffect(() => {
    if (!open) return;
    const popover = popoverRef.current;
    const target =
      popover?.querySelector<HTMLButtonElement>('button[aria-pressed="true"]') ??
      popover?.querySelector<HTMLButtonElement>('.date-field-day');
    target?.focus();
  }, [open]);

  const step = (months: number) => {
    setShown(({ year, monthIndex }) => {
      const index = year * 12 + monthIndex + months;
      return { year: Math.floor(index / 12), monthIndex: ((index % 12) + 12) % 12 };
    });
  };

  return (
    <div className="date-field" ref={rootRef}>
      <input
        ref={ref}
        id={id}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        placeholder="2027-04-01"
        className="input date-field-input"
        value={value}
        disabled={disabled}
        {...aria}
        onChange={(event) => {
          onChange(event.target.value);
        }}
        onBlur={() => {
          const next = normalizedDateText(value);
          if (next !== value) onChange(next);
        }}
      />
      <button
        ref={toggleRef}
        type="button"
        className="icon-button date-field-toggle"
        aria-label="Open the calendar"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => {
          if (open) {
            close(false);
            return;
          }
          setShown(shownFor(value));
          setOpen(true);
        }}
      >
        <CalendarDays aria-hidden="true" />
      </button>
      {open && (
        <div
          ref={popoverRef}
          className={
            placement.above ? 'date-field-calendar date-field-above' : 'date-field-calendar'
          }
          style={placement.maxHeight === null ? undefined : { maxHeight: placement.maxHeight }}
          role="dialog"
          aria-label="Calendar"
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              event.stopPropagation();
              close();
            }
          }}
        >
          <div className="date-field-caption">
            <button
              type="button"
              className="icon-button"
              aria-label="Previous month"
              onClick={() => {
                step(-1);
              }}
            >
              <ChevronLeft aria-hidden="true" />
            </button>
            <span aria-live="polite">{monthTitle(shown.year, shown.monthIndex)}</span>
            <button
              type="button"
              className="icon-button"
              aria-label="Next month"
              onClick={() => {
                step(1);
              }}
            >
              <ChevronRight aria-hidden="true" />
            </button>
          </div>
          <table
            className="date-field-grid"
            role="grid"
            aria-label={monthTitle(shown.year, shown.monthIndex)}
          >
            <thead>
              <tr>
                {WEEKDAYS.map((letter, index) => (
                  <th key={WEEKDAY_NAMES[index]} scope="col" abbr={WEEKDAY_NAMES[index]}>
                    {letter}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {monthGrid(shown.year, shown.monthIndex).map((week, row) => (
                <tr key={row}>
                  {week.map((day, column) => {
                    if (day === null) return <td key={`blank-${String(column)}`} />;
                    const key = dayKey(shown.year, shown.monthIndex, day);
                    return (
                      <td key={key}>
                        <button
                          type="button"
                          className="date-field-day num"
                          aria-label={key}
                          aria-pressed={key === selected}
                          onClick={() => {
                            onChange(key);
                            close();
                          }}
                        >
                          {day}
                        </button>
                      </td>
                    );
                  })}
                </tr>
              ))}
            </tbody>
          </table>
          <div className="date-field-foot">
            <button
              type="button"
              className="text-button"
              onClick={() => {
                onChange('');
                close();
              }}
            >
              Clear
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
