import { Plus, Trash2 } from 'lucide-react';
import { useMemo, useState } from 'react';
import { categoryLabel } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { Select, type SelectOption } from '../../app/ui/Select';
import type { TransactionDetail, TransactionSplit } from '../transactions';
import {
  remainderCents,
  signedParts,
  splitProblem,
  startingParts,
  statusText,
  type EditedPart,
} from './split';
import './detail.css';

/** The select's value for "no category". */
const NONE = '';

export interface SplitEditorProps {
  transaction: TransactionDetail;
  categories: readonly string[];
  saving: boolean;
  onSave: (parts: TransactionSplit[]) => void;
  onCancel: () => void;
}

/** Splits the transaction's amount over several categories. */
export function SplitEditor({
  transaction,
  categories,
  saving,
  onSave,
  onCancel,
}: SplitEditorProps) {
  const [parts, setParts] = useState<EditedPart[]>(() => startingParts(transaction));
  const amountCents = transaction.amountCents;

  const options = useMemo(() => {
    // Categories of the parts that the list lacks still read as chosen.
    const names = [...categories];
    for (const part of parts) {
      if (part.category !== null && !names.includes(part.category)) names.push(part.category);
    }
    return [
      { value: NONE, label: 'Uncategorized' },
      ...names.map((name) => ({ value: name, label: categoryLabel(name) })),
    ] satisfies SelectOption[];
  }, [categories, parts]);

  const remainder = remainderCents(parts, amountCents);
  const signed = signedParts(parts, amountCents);
  const problem = splitProblem(signed, amountCents);

  const change = (index: number, next: Partial<EditedPart>) => {
    setParts((current) => current.map((part, i) => (i === index ? { ...part, ...next } : part)));
  };

  return (
    <div className="split-editor">
      <ol className="split-parts">
        {parts.map((part, index) => {
          const n = index + 1;
          return (
            <li key={index} className="split-part">
              <Select
                className="split-part-category"
                label={`Part ${String(n)} category`}
                value={part.category ?? NONE}
                options={options}
                onChange={(value) => {
                  change(index, { category: value === NONE ? null : value });
                }}
              />
              <input
                className="input split-part-amount num"
                inputMode="decimal"
                placeholder="0.00"
                aria-label={`Part ${String(n)} amount`}
                autoComplete="off"
                value={part.amount}
                onChange={(event) => {
                  change(index, { amount: event.target.value });
                }}
              />
              <button
                type="button"
                className="icon-button split-part-remove"
                aria-label={`Remove part ${String(n)}`}
                onClick={() => {
                  setParts((current) => current.filter((_, i) => i !== index));
                }}
              >
                <Trash2 aria-hidden="true" />
              </button>
            </li>
          );
        })}
      </ol>
      <Button
        kind="quiet"
        className="split-add"
        onClick={() => {
          setParts((current) => [...current, { category: null, amount: '' }]);
        }}
      >
        <Plus aria-hidden="true" />
        Add part
      </Button>
      <p className={remainder === 0 ? 'split-status' : 'split-status negative'} aria-live="polite">
        {statusText(remainder, amountCents)}
      </p>
      {problem !== null && <p className="split-problem negative">{problem}</p>}
      <div className="detail-actions">
        <Button kind="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button
          kind="primary"
          disabled={saving || problem !== null}
          onClick={() => {
            onSave(signed);
          }}
        >
          {saving ? 'Saving…' : 'Save split'}
        </Button>
      </div>
    </div>
  );
}
