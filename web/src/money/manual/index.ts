// Manual accounts: the new-account wizard, the account panel, and the hand-recorded transaction form.

export { NewAccountWizard, type NewAccountWizardProps } from './NewAccountWizard';
export { ManualAccountPanel, type ManualAccountPanelProps } from './ManualAccountPanel';
export { ManualTransactionForm, type ManualTransactionFormProps } from './ManualTransactionForm';
export type { DebtKind, Liability, NewManualAccount, RegisterRow, ValueEntry } from './types';
export { DEBT_KINDS } from './types';
