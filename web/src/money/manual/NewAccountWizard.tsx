import { useEffect, useId, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { formatMoney, formatRate, localDateKey } from '../../app/format';
import { Button, TextButton } from '../../app/ui/Button';
import { DateField } from '../../app/ui/DateField';
import { Field } from '../../app/ui/Field';
import { Modal } from '../../app/ui/Modal';
import { MoneyInput } from '../../app/ui/MoneyInput';
import { useAction } from '../../app/ui/useAction';
import { AccountIcon } from '../accounts/AccountIcon';
import { manualKindIconKey } from '../accounts/icons';
import type { ManualAccountGroup, ManualKind, PlaidItem } from '../accounts/types';
import { createManualAccount, loadInstitutions } from './api';
import { ImportDialog } from './import/ImportDialog';
import { candidateLine, debtCandidates } from './candidates';
import { DetailFields } from './DetailFields';
import { KIND_TILES, SECURABLE } from './details';
import { LiabilityFields } from './LiabilityFields';
import {
  buildBody,
  checkStep2,
  chooseKind,
  chooseSecured,
  initialWizard,
  stepCount,
  toggleDebt,
  type WizardState,
} from './wizard';
import './manual.css';

export interface NewAccountWizardProps {
  /** Opened from a group's add button: that kind, from step 2. */
  presetKind: ManualKind | null;
  /** The manual accounts the page shows, for the debts a new asset can be secured by. */
  groups: readonly ManualAccountGroup[];
  onClose: () => void;
  /** The account was added: the page reloads its lists. */
  onAdded: () => Promise<unknown>;
}

const NAME_MAX = 60;

/** Three steps (two for kinds debts cannot secure) that create a manual account. */
export function NewAccountWizard({ presetKind, groups, onClose, onAdded }: NewAccountWizardProps) {
  const { run } = useAction();
  const ids = useId();
  const [state, setState] = useState<WizardState>(() => {
    // Dates start at today.
    const today = localDateKey(new Date());
    const start = initialWizard(presetKind);
    return { ...start, date: today, loan: { ...start.loan, date: today } };
  });
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  /** Fill the new account from a bank file once it is added. */
  const [fromFile, setFromFile] = useState(false);
  const [importInto, setImportInto] = useState<{ id: string; name: string } | null>(null);
  const [institutions, setInstitutions] = useState<PlaidItem[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const bodyRef = useRef<HTMLDivElement>(null);
  const steps = stepCount(state.kind);

  // Each step change moves the focus: the chosen tile, the name, or the first choice of step 3.
  useEffect(() => {
    const body = bodyRef.current;
    const target =
      state.step === 1
        ? body?.querySelector<HTMLElement>('.manual-tile[aria-pressed="true"]')
        : state.step === 2
          ? body?.querySelector<HTMLElement>('input')
          : body?.querySelector<HTMLElement>('input[type="radio"]');
    target?.focus();
  }, [state.step]);

  const loadDebts = () => {
    setLoadError(null);
    loadInstitutions().then(setInstitutions, (failure: unknown) => {
      setLoadError(errorMessage(failure));
    });
  };

  const update = (changes: Partial<WizardState>) => {
    setState((current) => ({ ...current, ...changes }));
  };

  const submit = async () => {
    const built = buildBody(state);
    if ('error' in built) {
      setMessage(built.error);
      return;
    }
    setMessage(null);
    const result = await run(
      async () => {
        const id = await createManualAccount(built.body);
        await onAdded();
        return id;
      },
      'Account added',
      { busy: setBusy },
    );
    if (!result.ok) return;
    if (fromFile && built.body.balanceMode === 'LEDGER')
      setImportInto({ id: result.value, name: built.body.name });
    else onClose();
  };

  const next = () => {
    if (state.step === 1) {
      update({ step: 2 });
      return;
    }
    const checked = checkStep2(state);
    if ('error' in checked) {
      setMessage(checked.error);
      return;
    }
    setMessage(null);
    update({ step: 3 });
  };

  const candidates = institutions ? debtCandidates(institutions, groups) : [];
  const debtLabels = state.kind === 'LOAN';
  const amountLabel =
    state.balanceMode === 'LEDGER'
      ? 'Opening balance'
      : debtLabels
        ? 'Balance owed'
        : 'Current value';
  const dateLabel = state.balanceMode === 'LEDGER' ? 'Opening date' : 'Value date';

  if (importInto !== null) {
    return <ImportDialog account={importInto} onClose={onClose} onChanged={onAdded} />;
  }

  return (
    <Modal
      title="New account"
      subtitle={`Step ${String(state.step)} of ${String(steps)}`}
      onClose={onClose}
      className="manual-wizard"
    >
      <div className="manual-wizard-body" ref={bodyRef}>
        {state.step === 1 && (
          <div className="manual-tiles" role="group" aria-label="Kind of account">
            {KIND_TILES.map((tile) => (
              <button
                key={tile.kind}
                type="button"
                className="manual-tile"
                aria-pressed={state.kind === tile.kind}
                onClick={() => {
                  setState((current) => chooseKind(current, tile.kind));
                }}
              >
                <AccountIcon iconKey={manualKindIconKey(tile.kind)} />
                <span>{tile.label}</span>
              </button>
            ))}
          </div>
        )}

        {state.step === 2 && (
          <div className="manual-form">
            <Field label="Name">
              <input
                className="input"
                maxLength={NAME_MAX}
                autoComplete="off"
                value={state.name}
                onChange={(event) => {
                  update({ name: event.target.value });
                }}
              />
            </Field>
            <div className="manual-modes" role="radiogroup" aria-labelledby={`${ids}-mode`}>
              <span className="field-label" id={`${ids}-mode`}>
                How this account works
              </span>
              {(
                [
                  [
                    'LEDGER',
                    'Track transactions',
                    'Every deposit and withdrawal you log updates the balance.',
                  ],
                  [
                    'VALUATION',
                    'Track a value',
                    'You enter the current value yourself, like a house or a car.',
                  ],
                ] as const
              ).map(([mode, label, hint]) => (
                <label key={mode} className="manual-mode">
                  <input
                    type="radio"
                    name="balance-mode"
                    checked={state.balanceMode === mode}
                    onChange={() => {
                      update({ balanceMode: mode });
                    }}
                  />
                  <span>
                    <span className="manual-mode-label">{label}</span>
                    <span className="manual-mode-hint muted">{hint}</span>
                  </span>
                </label>
              ))}
            </div>
            <div className="manual-row">
              <Field label={amountLabel}>
                <MoneyInput
                  value={state.amount}
                  onChange={(amount) => {
                    update({ amount });
                  }}
                />
              </Field>
              <Field label={dateLabel}>
                <DateField
                  value={state.date}
                  onChange={(date) => {
                    update({ date });
                  }}
                />
              </Field>
            </div>
            {state.balanceMode === 'LEDGER' && (
              <label className="import-check">
                <input
                  type="checkbox"
                  checked={fromFile}
                  onChange={(event) => {
                    setFromFile(event.target.checked);
                  }}
                />
                <span>Fill it from a bank file next (OFX, QFX, QIF or CSV)</span>
              </label>
            )}
            <DetailFields
              kind={state.kind}
              value={state.details}
              onChange={(details) => {
                update({ details });
              }}
            />
            {state.kind === 'LOAN' && (
              <LiabilityFields
                value={state.liability}
                onChange={(liability) => {
                  update({ liability });
                }}
              />
            )}
          </div>
        )}

        {state.step === 3 && (
          <div className="manual-form">
            <div className="manual-modes" role="radiogroup" aria-labelledby={`${ids}-owed`}>
              <span className="field-label" id={`${ids}-owed`}>
                {"What's owed on this?"}
              </span>
              <label className="manual-mode">
                <input
                  type="radio"
                  name="secured"
                  checked={!state.secured}
                  onChange={() => {
                    setState((current) => chooseSecured(current, false));
                  }}
                />
                <span className="manual-mode-label">Nothing, I own it outright</span>
              </label>
              <label className="manual-mode">
                <input
                  type="radio"
                  name="secured"
                  checked={state.secured}
                  onChange={() => {
                    setState((current) => chooseSecured(current, true));
                    if (institutions === null) loadDebts();
                  }}
                />
                <span className="manual-mode-label">Something secures it</span>
              </label>
            </div>
            {state.secured && (
              <>
                {loadError !== null ? (
                  <p className="manual-message negative">
                    {loadError} <TextButton onClick={loadDebts}>Retry</TextButton>
                  </p>
                ) : institutions !== null && candidates.length === 0 ? (
                  <p className="muted">No debts to link.</p>
                ) : (
                  <ul className="manual-candidates" aria-label="Debts">
                    {candidates.map((candidate) => (
                      <li key={candidate.id}>
                        <label className="manual-candidate">
                          <input
                            type="checkbox"
                            checked={state.selected.includes(candidate.id)}
                            onChange={() => {
                              setState((current) => toggleDebt(current, candidate.id));
                            }}
                          />
                          <span className="manual-candidate-text">
                            <span>{candidate.name}</span>
                            <span className="muted">{candidateLine(candidate, null)}</span>
                          </span>
                          {candidate.interestRateBps !== null && (
                            <span className="muted num">
                              {formatRate(candidate.interestRateBps)}
                            </span>
                          )}
                          <span className="num">
                            {candidate.currentCents === null
                              ? 'No value recorded'
                              : formatMoney(-candidate.currentCents + 0)}
                          </span>
                        </label>
                      </li>
                    ))}
                  </ul>
                )}
                <TextButton
                  aria-expanded={state.loanShown}
                  onClick={() => {
                    // The loan's value date starts at today.
                    const date =
                      state.loan.date === '' ? localDateKey(new Date()) : state.loan.date;
                    update({ loanShown: !state.loanShown, loan: { ...state.loan, date } });
                  }}
                >
                  {state.loanShown ? 'Hide the manual loan fields' : "The lender isn't connected"}
                </TextButton>
                {state.loanShown && (
                  <div className="manual-form manual-loan">
                    <Field label="Loan name">
                      <input
                        className="input"
                        maxLength={NAME_MAX}
                        autoComplete="off"
                        value={state.loan.name}
                        onChange={(event) => {
                          update({ loan: { ...state.loan, name: event.target.value } });
                        }}
                      />
                    </Field>
                    <div className="manual-row">
                      <Field label="Balance owed">
                        <MoneyInput
                          value={state.loan.amount}
                          onChange={(amount) => {
                            update({ loan: { ...state.loan, amount } });
                          }}
                        />
                      </Field>
                      <Field label="Value date">
                        <DateField
                          value={state.loan.date}
                          onChange={(date) => {
                            update({ loan: { ...state.loan, date } });
                          }}
                        />
                      </Field>
                    </div>
                    <LiabilityFields
                      value={state.loan}
                      onChange={(liability) => {
                        update({ loan: { ...state.loan, ...liability } });
                      }}
                    />
                  </div>
                )}
              </>
            )}
          </div>
        )}

        {message !== null && (
          <p className="manual-message negative" role="alert">
            {message}
          </p>
        )}
      </div>
      <div className="dialog-actions">
        <Button kind="secondary" onClick={onClose}>
          Cancel
        </Button>
        {state.step > 1 && (
          <Button
            kind="secondary"
            onClick={() => {
              setMessage(null);
              update({ step: (state.step - 1) as 1 | 2 });
            }}
          >
            Back
          </Button>
        )}
        {state.step === 1 || (state.step === 2 && SECURABLE.includes(state.kind)) ? (
          <Button
            kind="primary"
            data-demo={state.step === 1 ? 'manual-next' : undefined}
            onClick={next}
          >
            Next
          </Button>
        ) : (
          <Button
            kind="primary"
            disabled={busy}
            onClick={() => {
              void submit();
            }}
          >
            {busy ? 'Adding…' : 'Add account'}
          </Button>
        )}
      </div>
    </Modal>
  );
}
