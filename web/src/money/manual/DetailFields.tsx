import { Field } from '../../app/ui/Field';
import type { ManualKind } from '../accounts/types';
import { DETAIL_FIELDS, type DetailTexts } from './details';
import './manual.css';

export interface DetailFieldsProps {
  kind: ManualKind;
  value: DetailTexts;
  onChange: (value: DetailTexts) => void;
}

/** A property's address or a vehicle's description, as text fields; other kinds have none. */
export function DetailFields({ kind, value, onChange }: DetailFieldsProps) {
  const fields = DETAIL_FIELDS[kind] ?? [];
  if (fields.length === 0) return null;
  return (
    <div className="manual-details" data-kind={kind}>
      {fields.map((field) => (
        <Field key={field.key} label={field.label} className={`manual-detail-${field.key}`}>
          <input
            className="input"
            autoComplete="off"
            inputMode={field.numeric ? 'numeric' : undefined}
            value={value[field.key] ?? ''}
            onChange={(event) => {
              onChange({ ...value, [field.key]: event.target.value });
            }}
          />
        </Field>
      ))}
    </div>
  );
}
