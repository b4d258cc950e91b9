import { useEffect, useRef, useState } from 'react';
import { categoryLabel } from '../../app/format';
import { parseLimit, shortMonth } from './rules';
import './budgets.css';

export interface LimitEditorProps {
  category: string;
  month: string;
  /** Prefilled text; empty for a new limit. */
  initial: string;
  saving: boolean;
  /** Called with the parsed limit; the editor stays open until its owner closes it. */
  onSave: (limitCents: number) => void;
  onCancel: () => void;
}

/** A category's limit typed in place: Enter or leaving the field saves, Escape cancels. */
export function LimitEditor({
  category,
  month,
  initial,
  saving,
  onSave,
  onCancel,
}: LimitEditorProps) {
  const [text, setText] = useState(initial);
  const [invalid, setInvalid] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  // Escape closes the editor; the loss of focus that follows must not save.
  const cancelled = useRef(false);

  useEffect(() => {
    inputRef.current?.focus();
  }, []);

  const save = () => {
    if (cancelled.current || saving) return;
    const cents = parseLimit(text);
    if (cents === null) {
      setInvalid(true);
      return;
    }
    onSave(cents);
  };

  const name = categoryLabel(category);
  return (
    <div className="budget-editor" data-category={category}>
      <span className="budget-editor-name">{name}</span>
      <span className="budget-editor-field">
        <span className="budget-editor-prefix" aria-hidden="true">
          $
        </span>
        <input
          ref={inputRef}
          className="budget-editor-input num"
          aria-label="Limit"
          aria-invalid={invalid || undefined}
          aria-describedby={invalid ? `budget-editor-alert-${category}` : undefined}
          inputMode="decimal"
          autoComplete="off"
          data-writes=""
          value={text}
          disabled={saving}
          onChange={(event) => {
            setText(event.target.value);
            setInvalid(false);
          }}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              save();
            } else if (event.key === 'Escape') {
              event.preventDefault();
              event.stopPropagation();
              cancelled.current = true;
              onCancel();
            }
          }}
          onBlur={save}
        />
      </span>
      <span className="budget-editor-hint muted">{`from ${shortMonth(month)} · ↵ save · esc cancel`}</span>
      {invalid && (
        <span
          className="budget-editor-alert negative"
          role="alert"
          id={`budget-editor-alert-${category}`}
        >
          Enter an amount above zero
        </span>
      )}
    </div>
  );
}
