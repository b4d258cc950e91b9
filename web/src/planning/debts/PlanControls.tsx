import { useId, useState } from 'react';
import { formatMoney } from '../../app/format/money';
import { Button } from '../../app/ui/Button';
import type { PlanFigures } from './payoff';
import { MAX_EXTRA_CENTS } from './payoff';
import { clampExtra, EXTRA_STEP_CENTS, extraText, parseExtra, QUICK_EXTRAS_CENTS } from './plan';
import type { Strategy } from './types';
import { DASH, debtFreeText, STRATEGY_LINES, STRATEGY_NAMES, strategyCards } from './wording';
import './debts.css';

interface PlanControlsProps {
  figures: PlanFigures;
  strategy: Strategy;
  extraCents: number;
  storedExtraCents: number;
  changed: boolean;
  saving: boolean;
  onStrategy: (strategy: Strategy) => void;
  onExtra: (cents: number) => void;
  onReset: () => void;
  onSave: () => void;
}

/** "Extra a month": the field between "−" and "+", quick amounts, "Clear" and the reset. */
function ExtraControl({
  extraCents,
  storedExtraCents,
  disabled,
  onExtra,
}: {
  extraCents: number;
  storedExtraCents: number;
  disabled: boolean;
  onExtra: (cents: number) => void;
}) {
  const id = useId();
  const [text, setText] = useState(() => extraText(extraCents));
  // The field follows changes made elsewhere (buttons, reset, a save) unless it already reads them.
  const [shownCents, setShownCents] = useState(extraCents);
  if (shownCents !== extraCents) {
    setShownCents(extraCents);
    if (parseExtra(text) !== extraCents) setText(extraText(extraCents));
  }
  const change = (cents: number) => {
    onExtra(clampExtra(cents));
  };
  return (
    <div className="debt-extra">
      <label className="field-label" htmlFor={id}>
        Extra a month
      </label>
      <div className="debt-extra-row">
        <Button
          aria-label="Decrease extra by $25"
          disabled={disabled || extraCents <= 0}
          onClick={() => {
            change(extraCents - EXTRA_STEP_CENTS);
          }}
        >
          −
        </Button>
        <span className="money-input debt-extra-input">
          <span className="money-input-sign" aria-hidden="true">
            $
          </span>
          <input
            id={id}
            type="text"
            inputMode="decimal"
            autoComplete="off"
            value={text}
            disabled={disabled}
            aria-describedby={`${id}-hint`}
            onChange={(event) => {
              const typed = event.currentTarget.value;
              setText(typed);
              const cents = parseExtra(typed);
              if (cents !== null) onExtra(cents);
            }}
            onKeyDown={(event) => {
              if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
              event.preventDefault();
              const next = clampExtra(
                extraCents + (event.key === 'ArrowUp' ? EXTRA_STEP_CENTS : -EXTRA_STEP_CENTS),
              );
              setText(extraText(next));
              onExtra(next);
            }}
            onBlur={() => {
              setText(extraText(extraCents));
            }}
          />
        </span>
        <Button
          aria-label="Increase extra by $25"
          disabled={disabled || extraCents >= MAX_EXTRA_CENTS}
          onClick={() => {
            change(extraCents + EXTRA_STEP_CENTS);
          }}
        >
          +
        </Button>
      </div>
      <div className="debt-extra-quick">
        {QUICK_EXTRAS_CENTS.map((cents) => (
          <Button
            key={cents}
            kind="quiet"
            disabled={disabled}
            onClick={() => {
              change(extraCents + cents);
            }}
          >
            +${cents / 100}
          </Button>
        ))}
        <Button
          kind="quiet"
          aria-label="Clear extra"
          disabled={disabled || extraCents === 0}
          onClick={() => {
            change(0);
          }}
        >
          Clear
        </Button>
        {extraCents !== storedExtraCents && (
          <Button
            kind="quiet"
            aria-label={`Reset extra to ${formatMoney(storedExtraCents)}`}
            disabled={disabled}
            onClick={() => {
              change(storedExtraCents);
            }}
          >
            Reset to {formatMoney(storedExtraCents)}
          </Button>
        )}
      </div>
      <p className="debt-hint" id={`${id}-hint`}>
        Steps of <strong>$25</strong> · arrow keys work too
      </p>
    </div>
  );
}

export function PlanControls(props: PlanControlsProps) {
  const { figures, strategy, saving, changed } = props;
  const cards = strategyCards(figures);
  const simulated = figures.lanes.some((lane) => lane.reason !== 'unknown_minimum');
  return (
    <section className="debt-plan" aria-labelledby="debt-plan-title">
      <h2 id="debt-plan-title" className="debt-section-title">
        Payoff plan
      </h2>
      <div className="debt-strategies">
        {cards.map((card) => (
          <button
            key={card.strategy}
            type="button"
            className="debt-strategy"
            aria-pressed={card.strategy === strategy}
            data-demo={`strategy-${card.strategy}`}
            disabled={saving}
            onClick={() => {
              props.onStrategy(card.strategy);
            }}
          >
            <span className="debt-strategy-name">
              {STRATEGY_NAMES[card.strategy]}
              {card.strategy === strategy && (
                <span className="debt-strategy-selected">Selected</span>
              )}
            </span>
            <span className="debt-strategy-line">{STRATEGY_LINES[card.strategy]}</span>
            <span className="debt-strategy-month">{card.month}</span>
            {card.figure && (
              <span className={`debt-strategy-figure debt-tone-${card.figure.tone}`}>
                {card.figure.text}
              </span>
            )}
            {card.badge && (
              <span className={`debt-strategy-badge debt-tone-${card.badge.tone}`}>
                {card.badge.text}
              </span>
            )}
          </button>
        ))}
      </div>
      <ExtraControl
        extraCents={props.extraCents}
        storedExtraCents={props.storedExtraCents}
        disabled={saving}
        onExtra={props.onExtra}
      />
      <dl className="debt-figures">
        <div>
          <dt>Debt-free</dt>
          <dd>{debtFreeText(figures.debtFreeMonth, simulated)}</dd>
        </div>
        <div>
          <dt>Minimums only</dt>
          <dd>{debtFreeText(figures.minimumsOnlyMonth, simulated)}</dd>
        </div>
        <div>
          <dt>Interest avoided</dt>
          <dd className={figures.interestAvoidedCents ? 'debt-tone-positive' : undefined}>
            {figures.interestAvoidedCents === null
              ? DASH
              : formatMoney(figures.interestAvoidedCents)}
          </dd>
        </div>
        <div>
          <dt>Total paid</dt>
          <dd>{formatMoney(figures.totalPaidCents)}</dd>
        </div>
      </dl>
      {changed && (
        <div className="debt-plan-actions">
          <Button kind="quiet" disabled={saving} onClick={props.onReset}>
            Reset
          </Button>
          <Button kind="primary" disabled={saving} onClick={props.onSave}>
            {saving ? 'Saving…' : 'Save plan'}
          </Button>
        </div>
      )}
    </section>
  );
}
