/**
 * What counts as a transfer and what counts as spending. The ledger's summary (and every later
 * figure of spending) reads these rules and nothing else.
 */
import type { LedgerSummary } from './schemas.js';

/** Plaid category codes: upper-case letters and digits in groups joined by single underscores. */
const PLAID_CODE = /^[A-Z0-9]+(?:_[A-Z0-9]+)*$/;

/** True for a category code from Plaid, false for a name the household chose. */
export function isPlaidCode(name: string): boolean {
  return PLAID_CODE.test(name);
}

/** How a category reads: "Uncategorized", a Plaid code in words ("Food and drink"), or the household's name. */
export function categoryLabel(category: string | null): string {
  if (category === null || category === '') return 'Uncategorized';
  if (!isPlaidCode(category)) return category;
  const words = category.toLowerCase().replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** Categories that always mean money moved between the household's own accounts. */
export const TRANSFER_CATEGORIES: readonly string[] = ['TRANSFER_IN', 'TRANSFER_OUT'];
/** The category of money coming in: pay, interest, refunds of tax. */
export const INCOME = 'INCOME';
/** Loan payments that are transfers: paying a credit card or another loan. */
export const LOAN_PAYMENTS = 'LOAN_PAYMENTS';
export const TRANSFER_LOAN_PAYMENTS: readonly string[] = ['LOAN_PAYMENTS_CREDIT_CARD_PAYMENT', 'LOAN_PAYMENTS_OTHER_PAYMENT'];

/** A (category, detailed code) pair that means a transfer. */
export function isTransferCategory(category: string | null, detailed: string | null): boolean {
  if (category === null) return false;
  if (TRANSFER_CATEGORIES.includes(category)) return true;
  return category === LOAN_PAYMENTS && detailed !== null && TRANSFER_LOAN_PAYMENTS.includes(detailed);
}

/** What the rules need to know about a transaction. */
export interface RuleInput {
  amountCents: number;
  category: string | null;
  categoryDetailed: string | null;
  paired: boolean;
  /** The split parts; empty when the transaction is not split. */
  splits: ReadonlyArray<{ category: string | null; amountCents: number }>;
}

/**
 * A transaction is a transfer when it belongs to a matched pair, or when it is not split and its
 * category pair is a transfer category. A split transaction is never a transfer by category.
 */
export function isTransfer(t: Pick<RuleInput, 'paired' | 'category' | 'categoryDetailed'> & { split: boolean }): boolean {
  return t.paired || (!t.split && isTransferCategory(t.category, t.categoryDetailed));
}

/** The parts of a transaction: its splits, or the whole transaction with its category. */
export function partsOf(t: RuleInput): Array<{ category: string | null; amountCents: number }> {
  return t.splits.length > 0 ? [...t.splits] : [{ category: t.category, amountCents: t.amountCents }];
}

/** Spending: 0 for money in, a zero amount or a transfer; otherwise the amount negated. */
export function spendingOf(t: RuleInput): number {
  if (t.amountCents >= 0 || isTransfer({ ...t, split: t.splits.length > 0 })) return 0;
  return -t.amountCents;
}

/** Spending by category: each part gives its category its amount negated (null: uncategorised). */
export function spendingByCategory(t: RuleInput): Array<{ category: string | null; cents: number }> {
  if (spendingOf(t) === 0) return [];
  return partsOf(t).map((part) => ({ category: part.category, cents: -part.amountCents }));
}

/**
 * Transactions that agree on everything the rules look at besides their amount (category,
 * detailed code, split or not, paired or not), counted and summed together.
 */
export interface TransactionGroup {
  category: string | null;
  categoryDetailed: string | null;
  split: boolean;
  paired: boolean;
  count: number;
  /** Sum of their positive amounts. */
  inCents: number;
  /** Sum of their negative amounts, negated. */
  outCents: number;
}

/**
 * Split parts of the same category, of split transactions that agree on being paired and on
 * whether their amount is negative.
 */
export interface PartGroup {
  category: string | null;
  paired: boolean;
  /** The transactions' amounts are negative (money out). */
  outflow: boolean;
  /** Number of distinct transactions with a part in this group. */
  transactions: number;
  /** Sum of those parts' amounts. */
  cents: number;
}

/** Up to this many categories in the summary's top list. */
export const TOP_CATEGORIES = 4;

/**
 * The ledger summary of a set of transactions, given grouped: every transaction in exactly one
 * transaction group, and every part of its split transactions in one part group. Applying the
 * rules to a group is applying them to each of its transactions: whether one is a transfer
 * depends only on the grouping keys, and what it spends only on that and its amount's sign.
 */
export function summarize(groups: Iterable<TransactionGroup>, parts: Iterable<PartGroup>): LedgerSummary {
  let inCents = 0;
  let outCents = 0;
  let count = 0;
  let transferCents = 0;
  let uncategorizedCount = 0;
  let uncategorizedOutCents = 0;
  const byCategory = new Map<string, number>();
  const spend = (category: string | null, cents: number) => {
    if (category === null) uncategorizedOutCents += cents;
    else byCategory.set(category, (byCategory.get(category) ?? 0) + cents);
  };

  for (const group of groups) {
    count += group.count;
    if (isTransfer(group)) {
      transferCents += group.inCents + group.outCents;
      continue;
    }
    inCents += group.inCents;
    outCents += group.outCents;
    if (group.split) continue; // its parts count below
    if (group.category === null) uncategorizedCount += group.count;
    if (group.outCents > 0) spend(group.category, group.outCents);
  }
  for (const part of parts) {
    // A split transaction is a transfer only when paired.
    if (part.paired) continue;
    if (part.category === null) uncategorizedCount += part.transactions;
    if (part.outflow) spend(part.category, -part.cents);
  }

  const topCategories = [...byCategory]
    .filter(([, cents]) => cents > 0)
    .sort(([a, x], [b, y]) => y - x || (a < b ? -1 : a > b ? 1 : 0))
    .slice(0, TOP_CATEGORIES)
    .map(([category, cents]) => ({ category, cents }));
  return {
    inCents,
    outCents,
    netCents: inCents - outCents,
    count,
    transferCents,
    topCategories,
    uncategorizedCount,
    uncategorizedOutCents,
  };
}

/**
 * The transfer rule as an SQL condition over a transactions row `alias` (with its split_count,
 * pair_id, category and plaid_category_detailed columns), for filters that must leave transfers out.
 */
export function transferSql(alias: string): string {
  const list = (codes: readonly string[]) => codes.map((code) => `'${code}'`).join(', ');
  const category = `${alias}.category`;
  const detailed = `${alias}.plaid_category_detailed`;
  // Written so that it is never NULL: a missing category or code is simply not a transfer.
  return (
    `(${alias}.pair_id IS NOT NULL OR (${alias}.split_count = 0 AND ${category} IS NOT NULL AND (${category} IN (${list(TRANSFER_CATEGORIES)})` +
    ` OR (${category} = '${LOAN_PAYMENTS}' AND ${detailed} IS NOT NULL AND ${detailed} IN (${list(TRANSFER_LOAN_PAYMENTS)})))))`
  );
}
