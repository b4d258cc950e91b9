// The new-account wizard's state, its step rules, its checks and the body it sends.

import { parseMoney, parseRate } from '../../app/format';
import type { ManualKind } from '../accounts/types';
import {
  defaultBalanceMode,
  INVALID_YEAR,
  parseDetails,
  SECURABLE,
  type DetailTexts,
} from './details';
import type { BalanceMode, DebtKind, Liability, NewManualAccount } from './types';

export interface LiabilityTexts {
  debtKind: DebtKind;
  apr: string;
  minimumPayment: string;
  nextDueDate: string;
}

export interface LoanTexts extends LiabilityTexts {
  name: string;
  amount: string;
  date: string;
}

export interface WizardState {
  step: 1 | 2 | 3;
  kind: ManualKind;
  balanceMode: BalanceMode;
  name: string;
  /** The amount and date of step 2: opening balance (LEDGER) or value (VALUATION). */
  amount: string;
  date: string;
  details: DetailTexts;
  liability: LiabilityTexts;
  /** Step 3: "Something secures it". */
  secured: boolean;
  /** Ticked debt ids, in the order they were ticked. */
  selected: string[];
  loanShown: boolean;
  loan: LoanTexts;
}

const emptyLiability = (): LiabilityTexts => ({
  debtKind: 'LOAN',
  apr: '',
  minimumPayment: '',
  nextDueDate: '',
});
const emptyLoan = (): LoanTexts => ({ ...emptyLiability(), name: '', amount: '', date: '' });

/** Number of steps: three for the kinds debts can secure, two for the others. */
export const stepCount = (kind: ManualKind): 2 | 3 => (SECURABLE.includes(kind) ? 3 : 2);

/** A wizard opened with no kind (step 1, OTHER chosen) or preset to one (step 2). */
export function initialWizard(kind: ManualKind | null): WizardState {
  const chosen = kind ?? 'OTHER';
  return {
    step: kind === null ? 1 : 2,
    kind: chosen,
    balanceMode: defaultBalanceMode(chosen),
    name: '',
    amount: '',
    date: '',
    details: {},
    liability: emptyLiability(),
    secured: false,
    selected: [],
    loanShown: false,
    loan: emptyLoan(),
  };
}

/**
 * Another kind: its default balance mode, and nothing of the old kind's details, step 3 or loan
 * fields. The name and the amounts stay.
 */
export function chooseKind(state: WizardState, kind: ManualKind): WizardState {
  if (kind === state.kind) return state;
  return {
    ...state,
    kind,
    balanceMode: defaultBalanceMode(kind),
    details: {},
    liability: emptyLiability(),
    secured: false,
    selected: [],
    loanShown: false,
    loan: emptyLoan(),
  };
}

/** "Nothing, I own it outright" clears the choices of step 3; "Something secures it" keeps them. */
export function chooseSecured(state: WizardState, secured: boolean): WizardState {
  return secured
    ? { ...state, secured }
    : { ...state, secured, selected: [], loanShown: false, loan: emptyLoan() };
}

export function toggleDebt(state: WizardState, id: string): WizardState {
  return {
    ...state,
    selected: state.selected.includes(id)
      ? state.selected.filter((other) => other !== id)
      : [...state.selected, id],
  };
}

export const INVALID_APR = 'Enter a valid APR, like 6.25.';

/** The liability typed in the loan fields, or the message of the first bad field. */
function liabilityOf(texts: LiabilityTexts): { liability: Liability } | { error: string } {
  const rate = parseRate(texts.apr);
  if (rate.kind === 'invalid') return { error: INVALID_APR };
  return {
    liability: {
      kind: texts.debtKind,
      interestRateBps: rate.kind === 'valid' ? rate.bps : null,
      minimumPaymentCents: parseMoney(texts.minimumPayment),
      nextDueDate: texts.nextDueDate.trim() === '' ? null : texts.nextDueDate.trim(),
    },
  };
}

/** Checks step 2 and builds the account's part of the body; the first failure's message otherwise. */
export function checkStep2(state: WizardState): { body: NewManualAccount } | { error: string } {
  const name = state.name.trim();
  if (name === '') return { error: 'Give the account a name.' };
  const amount = parseMoney(state.amount);
  const date = state.date.trim();
  const body: NewManualAccount = { name, kind: state.kind, balanceMode: state.balanceMode };
  if (state.balanceMode === 'LEDGER') {
    if (amount === null) return { error: 'Enter an opening balance above zero.' };
    if (date === '') return { error: 'Choose an opening date.' };
    body.openingBalanceCents = amount;
    body.openingDate = date;
  } else {
    if (amount === null) return { error: 'Enter a value above zero.' };
    if (date === '') return { error: 'Choose a value date.' };
    body.valueCents = amount;
    body.valueDate = date;
  }
  if (state.kind === 'LOAN') {
    const liability = liabilityOf(state.liability);
    if ('error' in liability) return liability;
    body.liability = liability.liability;
  }
  if (SECURABLE.includes(state.kind)) {
    const details = parseDetails(state.kind, state.details);
    if (!details.ok) return { error: INVALID_YEAR };
    if (details.details) body.details = details.details;
  }
  return { body };
}

/** The whole body for "Add account": step 2, then for a secured asset its debts and manual loan. */
export function buildBody(state: WizardState): { body: NewManualAccount } | { error: string } {
  const checked = checkStep2(state);
  if ('error' in checked || !SECURABLE.includes(state.kind) || !state.secured) return checked;
  const body = { ...checked.body };
  if (state.selected.length > 0) body.securedByDebtIds = [...state.selected];
  if (state.loanShown) {
    const loan = state.loan;
    const name = loan.name.trim();
    if (name === '') return { error: 'Give the loan a name.' };
    const valueCents = parseMoney(loan.amount);
    if (valueCents === null) return { error: 'Enter a balance above zero for the loan.' };
    const valueDate = loan.date.trim();
    if (valueDate === '') return { error: 'Choose a value date for the loan.' };
    const liability = liabilityOf(loan);
    if ('error' in liability) return liability;
    body.loan = { name, valueCents, valueDate, liability: liability.liability };
  }
  return { body };
}
