/** What a notification is about; each kind belongs to one group, the page's filter. */
export const KINDS = ['BANK_ATTENTION', 'BUDGET_WARNING', 'BUDGET_EXCEEDED', 'BILL_DUE', 'MEMBER_JOINED', 'RELEASE_NOTES'] as const;
export type Kind = (typeof KINDS)[number];

export const GROUPS = ['bank', 'budgets', 'bills', 'household', 'product'] as const;
export type Group = (typeof GROUPS)[number];

export const GROUP_OF: Record<Kind, Group> = {
  BANK_ATTENTION: 'bank',
  BUDGET_WARNING: 'budgets',
  BUDGET_EXCEEDED: 'budgets',
  BILL_DUE: 'bills',
  MEMBER_JOINED: 'household',
  RELEASE_NOTES: 'product',
};

export interface Preference {
  kind: Kind;
  inApp: boolean;
  email: boolean;
}

/** Where a member who never chose gets each kind: everything in the app, nothing by e-mail. */
export const DEFAULT_PREFERENCES: readonly Preference[] = KINDS.map((kind) => ({ kind, inApp: true, email: false }));
