import { Field } from '../../app/ui/Field';
import { DateField } from '../../app/ui/DateField';
import { MoneyInput } from '../../app/ui/MoneyInput';
import { Select } from '../../app/ui/Select';
import { DEBT_KINDS, type DebtKind } from './types';
import type { LiabilityTexts } from './wizard';

/** "Debt kind", "APR", "Minimum payment" and "Next due date" of a loan. */
export function LiabilityFields({
  value,
  onChange,
}: {
  value: LiabilityTexts;
  onChange: (next: LiabilityTexts) => void;
}) {
  return (
    <>
      <Field label="Debt kind">
        {(id) => (
          <Select<DebtKind>
            id={id}
            label="Debt kind"
            value={value.debtKind}
            options={DEBT_KINDS}
            onChange={(debtKind) => {
              onChange({ ...value, debtKind });
            }}
          />
        )}
      </Field>
      <Field label="APR">
        <input
          className="input"
          inputMode="decimal"
          autoComplete="off"
          placeholder="6.25"
          value={value.apr}
          onChange={(event) => {
            onChange({ ...value, apr: event.target.value });
          }}
        />
      </Field>
      <Field label="Minimum payment">
        <MoneyInput
          value={value.minimumPayment}
          onChange={(minimumPayment) => {
            onChange({ ...value, minimumPayment });
          }}
        />
      </Field>
      <Field label="Next due date">
        <DateField
          value={value.nextDueDate}
          onChange={(nextDueDate) => {
            onChange({ ...value, nextDueDate });
          }}
        />
      </Field>
    </>
  );
}
