import { directionLabels, type Direction } from './dateInput';
import './directionToggle.css';

export interface DirectionToggleProps {
  value: Direction;
  onChange: (direction: Direction) => void;
  /** A debt account reads "Charge" and "Payment" instead of "Money out" and "Money in". */
  debt: boolean;
  id?: string;
  disabled?: boolean;
}

/** Which way money moves: two pressed-state buttons, money out (or a charge) first. */
export function DirectionToggle({ value, onChange, debt, id, disabled }: DirectionToggleProps) {
  const labels = directionLabels(debt);
  return (
    <div className="direction-toggle" role="group" aria-label="Direction" id={id}>
      {(['OUT', 'IN'] as const).map((direction) => (
        <button
          key={direction}
          type="button"
          className="direction-toggle-option"
          aria-pressed={value === direction}
          disabled={disabled}
          onClick={() => {
            onChange(direction);
          }}
        >
          {labels[direction]}
        </button>
      ))}
    </div>
  );
}
