import { useEffect, useRef, useState } from 'react';
import { Button } from '../../app/ui/Button';
import './rules.css';

/** Names one new household category. */
export function NewCategoryForm({
  saving,
  onCreate,
  onCancel,
}: {
  saving: boolean;
  /** Gets the trimmed name. */
  onCreate: (name: string) => void;
  onCancel: () => void;
}) {
  const inputRef = useRef<HTMLInputElement>(null);
  const [name, setName] = useState('');
  const trimmed = name.trim();
  const create = () => {
    if (trimmed !== '' && !saving) onCreate(trimmed);
  };

  useEffect(() => {
    inputRef.current?.focus();
  }, []);

  return (
    <div className="rules-new" data-writes="">
      <div className="rules-new-row">
        <input
          ref={inputRef}
          className="input rules-new-input"
          type="text"
          aria-label="Category name"
          placeholder="Category name"
          autoComplete="off"
          maxLength={40}
          value={name}
          onChange={(event) => {
            setName(event.target.value);
          }}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              create();
            } else if (event.key === 'Escape') {
              event.preventDefault();
              onCancel();
            }
          }}
        />
        <Button kind="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button kind="primary" disabled={trimmed === '' || saving} onClick={create}>
          {saving ? 'Creating…' : 'Create category'}
        </Button>
      </div>
      <p className="rules-new-hint">
        Available in the category pickers straight away, even before any transaction uses it.
      </p>
    </div>
  );
}
