// Which actions a transaction row offers.

import type { Transaction } from './types';

export type RowActionKey = 'edit-split' | 'change' | 'reset' | 'rule' | 'hide' | 'details';

export interface RowAction {
  key: RowActionKey;
  label: string;
  /** Changes the household's data: left out for view-only members. */
  write: boolean;
}

/**
 * The row's actions in menu order: "Edit split…" for a split transaction, otherwise "Change
 * category…" and "Reset to Plaid category" (when a category was set by hand); "Always
 * categorize…" for an unsplit transaction with a merchant key; "Hide from ledger"; "View details".
 * A view-only member gets only "View details".
 */
export function rowActions(
  t: Pick<Transaction, 'splits' | 'userCategory' | 'merchantKey'>,
  viewOnly: boolean,
): RowAction[] {
  const split = t.splits.length > 0;
  const actions: RowAction[] = [];
  if (split) {
    actions.push({ key: 'edit-split', label: 'Edit split…', write: true });
  } else {
    actions.push({ key: 'change', label: 'Change category…', write: true });
    if (t.userCategory)
      actions.push({ key: 'reset', label: 'Reset to Plaid category', write: true });
  }
  if (t.merchantKey && !split) {
    actions.push({ key: 'rule', label: 'Always categorize…', write: true });
  }
  actions.push({ key: 'hide', label: 'Hide from ledger', write: true });
  actions.push({ key: 'details', label: 'View details', write: false });
  return viewOnly ? actions.filter((action) => !action.write) : actions;
}
