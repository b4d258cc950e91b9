import { useState } from 'react';
import { formatMoney, moneyInputText, parseMoney, parseRate } from '../../app/format/money';
import { Button } from '../../app/ui/Button';
import { Field } from '../../app/ui/Field';
import { MoneyInput } from '../../app/ui/MoneyInput';
import { Select } from '../../app/ui/Select';
import { DateField } from '../../app/ui/DateField';
import type { Lane } from './payoff';
import type { Debt, DebtKind, LiabilityFields } from './types';
import { DEBT_KINDS } from './types';
import { cardDate, cardSlices, DASH, KIND_LABELS, laneVerdict, rateText } from './wording';
import './debts.css';

/** The rates block of a card without an original loan amount. */
function Rates({ debt }: { debt: Debt }) {
  const slices = cardSlices(debt);
  if (slices.length === 0) return <p className="debt-card-note">No rate reported</p>;
  if (slices.length === 1) return null;
  const withBalance = slices.filter((slice) => slice.balanceCents > 0);
  const total = withBalance.reduce((sum, slice) => sum + slice.balanceCents, 0);
  return (
    <div className="debt-rates">
      <p className="debt-card-label">Rates</p>
      {withBalance.length > 1 && (
        <div className="debt-bar debt-rates-bar" aria-hidden="true">
          {withBalance.map((slice, i) => (
            <span
              key={i}
              className="debt-bar-part"
              style={{
                width: `${String((slice.balanceCents / total) * 100)}%`,
                opacity: 1 - i * 0.25,
              }}
            />
          ))}
        </div>
      )}
      <ul className="debt-rates-list">
        {slices.map((slice, i) => (
          <li key={i}>
            <span>{slice.label}</span>
            <span>{rateText(slice.aprBps)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

interface DebtCardProps {
  debt: Debt;
  lane: Lane | undefined;
  today: string;
  onEdit: () => void;
}

export function DebtCard({ debt, lane, today, onEdit }: DebtCardProps) {
  const overdue = debt.isOverdue === true;
  const paydown =
    debt.originationPrincipalCents !== null && debt.paydownPercent !== null
      ? debt.paydownPercent
      : null;
  return (
    <article className="debt-card" data-overdue={overdue ? '' : undefined} aria-label={debt.name}>
      <header className="debt-card-head">
        <h3 className="debt-card-name">{debt.name}</h3>
        {overdue ? (
          <span className="debt-badge debt-badge-negative">Overdue</span>
        ) : (
          <span className="debt-card-rate">{rateText(debt.effectiveAprBps)}</span>
        )}
      </header>
      <p className="debt-card-balance">{formatMoney(debt.balanceCents)}</p>
      <p className="debt-card-note">
        {debt.annualInterestCents === null
          ? 'Interest cost unknown'
          : `${formatMoney(debt.annualInterestCents)} a year in interest`}
      </p>
      {debt.originationPrincipalCents === null ? (
        <Rates debt={debt} />
      ) : paydown !== null ? (
        <div className="debt-paydown">
          <p className="debt-card-label">Payoff · {Math.round(paydown)}%</p>
          <div
            className="debt-bar"
            role="progressbar"
            aria-label={`${debt.name} paid off`}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(paydown)}
          >
            <span className="debt-bar-part" style={{ width: `${String(paydown)}%` }} />
          </div>
          <dl className="debt-facts">
            <div>
              <dt>Borrowed</dt>
              <dd>{formatMoney(debt.originationPrincipalCents)}</dd>
            </div>
            <div>
              <dt>Clear by</dt>
              <dd>{cardDate(debt.expectedPayoffDate, today)}</dd>
            </div>
          </dl>
        </div>
      ) : null}
      <dl className="debt-facts">
        <div>
          <dt>Minimum</dt>
          <dd>
            {debt.minimumPaymentCents === null ? DASH : formatMoney(debt.minimumPaymentCents)}
          </dd>
        </div>
        <div>
          <dt>{overdue ? 'Was due' : 'Next due'}</dt>
          <dd className={overdue ? 'debt-negative' : undefined}>
            {cardDate(debt.nextDueDate, today)}
          </dd>
        </div>
        <div>
          <dt>In plan</dt>
          <dd>{laneVerdict(lane)}</dd>
        </div>
      </dl>
      {debt.editable && (
        <div className="debt-card-actions">
          <Button kind="quiet" data-writes="" aria-label={`Edit ${debt.name}`} onClick={onEdit}>
            Edit
          </Button>
        </div>
      )}
    </article>
  );
}

/** The typed form of a debt's liability details. */
interface EditorState {
  kind: DebtKind;
  apr: string;
  minimum: string;
  principal: string;
  nextDueDate: string;
  expectedPayoffDate: string;
}

const rateInputText = (bps: number | null) => (bps === null ? '' : String(bps / 100));

export const APR_ERROR = 'Enter a valid APR, like 6.25.';

/** Reads the editor's fields; an APR that is not a rate gives the message instead. */
export function liabilityOf(state: EditorState): { fields: LiabilityFields } | { error: string } {
  const rate = parseRate(state.apr);
  if (rate.kind === 'invalid') return { error: APR_ERROR };
  return {
    fields: {
      kind: state.kind,
      interestRateBps: rate.kind === 'valid' ? rate.bps : null,
      minimumPaymentCents: parseMoney(state.minimum),
      nextDueDate: state.nextDueDate || null,
      originationPrincipalCents: parseMoney(state.principal),
      expectedPayoffDate: state.expectedPayoffDate || null,
    },
  };
}

interface DebtEditorProps {
  debt: Debt;
  saving: boolean;
  onSave: (fields: LiabilityFields) => void;
  onCancel: () => void;
}

/** The editor that takes a card's place: kind, APR, minimum, dates and original amount. */
export function DebtEditor({ debt, saving, onSave, onCancel }: DebtEditorProps) {
  const [state, setState] = useState<EditorState>(() => ({
    kind: debt.kind,
    apr: rateInputText(debt.interestRateBps ?? debt.effectiveAprBps),
    minimum: debt.minimumPaymentCents === null ? '' : moneyInputText(debt.minimumPaymentCents),
    principal:
      debt.originationPrincipalCents === null ? '' : moneyInputText(debt.originationPrincipalCents),
    nextDueDate: debt.nextDueDate ?? '',
    expectedPayoffDate: debt.expectedPayoffDate ?? '',
  }));
  const [aprError, setAprError] = useState<string | null>(null);
  const set = <K extends keyof EditorState>(key: K, value: EditorState[K]) => {
    setState((previous) => ({ ...previous, [key]: value }));
  };

  return (
    <form
      className="debt-card debt-editor"
      aria-label={`Edit ${debt.name}`}
      onSubmit={(event) => {
        event.preventDefault();
        const read = liabilityOf(state);
        if ('error' in read) {
          setAprError(read.error);
          return;
        }
        setAprError(null);
        onSave(read.fields);
      }}
    >
      <h3 className="debt-card-name">{debt.name}</h3>
      <Field label="Debt kind">
        {(id) => (
          <Select
            id={id}
            label="Debt kind"
            value={state.kind}
            options={DEBT_KINDS.map((kind) => ({ value: kind, label: KIND_LABELS[kind] }))}
            onChange={(kind) => {
              set('kind', kind);
            }}
            disabled={saving}
          />
        )}
      </Field>
      <Field label="APR" error={aprError}>
        <input
          className="input"
          inputMode="decimal"
          placeholder="6.25"
          value={state.apr}
          disabled={saving}
          onChange={(event) => {
            set('apr', event.currentTarget.value);
          }}
        />
      </Field>
      <Field label="Minimum payment">
        {(id) => (
          <MoneyInput
            id={id}
            value={state.minimum}
            disabled={saving}
            onChange={(text) => {
              set('minimum', text);
            }}
          />
        )}
      </Field>
      <Field label="Next due date">
        <DateField
          value={state.nextDueDate}
          disabled={saving}
          onChange={(day) => {
            set('nextDueDate', day);
          }}
        />
      </Field>
      <Field label="Original loan amount">
        {(id) => (
          <MoneyInput
            id={id}
            value={state.principal}
            disabled={saving}
            onChange={(text) => {
              set('principal', text);
            }}
          />
        )}
      </Field>
      <Field label="Expected payoff date">
        <DateField
          value={state.expectedPayoffDate}
          disabled={saving}
          onChange={(day) => {
            set('expectedPayoffDate', day);
          }}
        />
      </Field>
      <div className="debt-editor-actions">
        <Button kind="quiet" disabled={saving} onClick={onCancel}>
          Cancel
        </Button>
        <Button kind="primary" type="submit" disabled={saving}>
          {saving ? 'Saving…' : 'Save'}
        </Button>
      </div>
    </form>
  );
}
