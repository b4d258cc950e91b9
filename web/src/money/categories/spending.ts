// Which transactions are transfers and how much each one spends, by category. The ledger, the
// dashboard, budgets and reports all count with these, so their figures agree.

const TRANSFER_CODES = new Set(['TRANSFER_IN', 'TRANSFER_OUT']);
const TRANSFER_LOAN_PAYMENTS = new Set([
  'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT',
  'LOAN_PAYMENTS_OTHER_PAYMENT',
]);

/**
 * Money moving between the household's own accounts: transfers in and out, and paying off a
 * credit card or another loan. Other loan payments (a mortgage) are spending.
 */
export function isTransferCategory(category: string | null, detailed: string | null): boolean {
  if (category === null) return false;
  if (TRANSFER_CODES.has(category)) return true;
  return category === 'LOAN_PAYMENTS' && detailed !== null && TRANSFER_LOAN_PAYMENTS.has(detailed);
}

/** What the transfer and spending rules read of a transaction. */
export interface RuleSubject {
  /** Matched with its other half in another account. */
  paired: boolean;
  category: string | null;
  categoryDetailed: string | null;
  /** Signed: negative is money out. */
  amountCents: number;
  /** A split transaction's parts, with the transaction's sign; empty when not split. */
  splits: { category: string | null; amountCents: number }[];
}

/** A paired transaction, or an unsplit one in a transfer category. */
export function isTransfer(t: RuleSubject): boolean {
  if (t.paired) return true;
  return t.splits.length === 0 && isTransferCategory(t.category, t.categoryDetailed);
}

/** Money spent: the outflow of a transaction that is not a transfer, else 0. */
export function spendingCents(t: RuleSubject): number {
  if (t.amountCents >= 0 || isTransfer(t)) return 0;
  return -t.amountCents;
}

/** The spending of each part (its splits, or the whole transaction), none when it spends nothing. */
export function spendingByCategory(t: RuleSubject): { category: string | null; cents: number }[] {
  if (spendingCents(t) === 0) return [];
  const parts =
    t.splits.length > 0 ? t.splits : [{ category: t.category, amountCents: t.amountCents }];
  return parts.map((part) => ({ category: part.category, cents: -part.amountCents }));
}
