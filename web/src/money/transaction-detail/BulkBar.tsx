import { useEffect, useMemo, useState } from 'react';
import { categoryLabel } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { Select } from '../../app/ui/Select';
import { useToast } from '../../app/ui/Toast';
import { useAction } from '../../app/ui/useAction';
import type { BulkBarSlotProps } from '../transactions';
import { bulkCategorize } from './api';
import './detail.css';

/** The prompt option of the category select; it applies nothing. */
const PROMPT = '';

export const updatedText = (n: number) =>
  `${String(n)} ${n === 1 ? 'transaction' : 'transactions'} updated`;
export const skippedText = (n: number) =>
  `Skipped ${String(n)} split ${n === 1 ? 'transaction' : 'transactions'}`;

/**
 * The bar that sets one category on every selected transaction. It stays near the bottom of the
 * window while anything is selected; the toasts move above it meanwhile.
 */
export function BulkBar({ selectedIds, categories, onClearSelection, onReload }: BulkBarSlotProps) {
  const { run } = useAction();
  const toast = useToast();
  const [text, setText] = useState('');
  const [applying, setApplying] = useState(false);

  useEffect(() => {
    document.documentElement.dataset.bulkBar = '';
    return () => {
      delete document.documentElement.dataset.bulkBar;
    };
  }, []);

  const options = useMemo(
    () => [
      { value: PROMPT, label: 'Set category…' },
      ...categories.map((name) => ({ value: name, label: categoryLabel(name) })),
    ],
    [categories],
  );

  const apply = async (category: string) => {
    if (applying || category.trim() === '') return;
    const result = await run(() => bulkCategorize(selectedIds, category), undefined, {
      busy: setApplying,
    });
    if (!result.ok) return;
    setText('');
    onClearSelection();
    // What the service did, which is less than the selection when some are split.
    toast.success(updatedText(result.value.updated));
    if (result.value.skipped > 0) toast.info(skippedText(result.value.skipped));
    onReload();
  };

  return (
    <section className="bulk-bar" aria-label="Bulk actions" data-writes="">
      <p className="bulk-count">{`${String(selectedIds.length)} selected`}</p>
      {categories.length > 0 && (
        <Select
          className="bulk-select"
          label="Set category"
          value={PROMPT}
          options={options}
          disabled={applying}
          onChange={(value) => {
            if (value !== PROMPT) void apply(value);
          }}
        />
      )}
      <input
        className="input bulk-input"
        aria-label="New category"
        placeholder="New category"
        autoComplete="off"
        value={text}
        onChange={(event) => {
          setText(event.target.value);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            void apply(text);
          }
        }}
      />
      <Button
        kind="primary"
        disabled={applying || text.trim() === ''}
        onClick={() => {
          void apply(text);
        }}
      >
        {applying ? 'Applying…' : 'Set'}
      </Button>
      <Button kind="quiet" onClick={onClearSelection}>
        Clear selection
      </Button>
    </section>
  );
}
