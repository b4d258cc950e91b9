// The category records the service answers with.

/** One category with what uses it (GET /api/plaid/categories/detail). */
export interface CategorySummary {
  name: string;
  /** A household category; false for a Plaid category code. */
  custom: boolean;
  /** Transactions in the category. */
  transactionCount: number;
  /** Rules that route into it. */
  ruleCount: number;
}

/** A rule: one merchant routed to one category, now and on every sync. */
export interface Rule {
  id: string;
  merchantKey: string;
  /** The merchant's display name. */
  label: string;
  /** The target category. */
  category: string;
  /** Transactions the rule categorises. */
  matchCount: number;
}

/** A merchant that has no rule yet. */
export interface Merchant {
  merchantKey: string;
  label: string;
  transactionCount: number;
}
