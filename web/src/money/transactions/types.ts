// The ledger's records as the service answers them. Amounts are signed integer cents (negative is
// money out), dates year-month-day texts.

/** One part of a split transaction; its amount has the transaction's sign. */
export interface TransactionSplit {
  category: string | null;
  amountCents: number;
}

export interface TransactionLocation {
  address: string | null;
  storeNumber: string | null;
  city: string | null;
  region: string | null;
  postalCode: string | null;
}

export interface TransactionCounterparty {
  name: string;
  type: string | null;
  logoUrl: string | null;
}

/** The other half of a matched transfer. */
export interface PairedHalf {
  accountName: string;
  date: string;
  amountCents: number;
}

/** A ledger entry with the fields every list answer carries. */
export interface Transaction {
  id: string;
  /** Posted date. */
  date: string;
  name: string;
  /** Cleaned merchant name, shown in place of `name` when present. */
  merchantName: string | null;
  amountCents: number;
  pending: boolean;
  accountId: string;
  accountName: string;
  accountMask: string | null;
  /** The account's type, as `Account.type`. */
  accountType: string;
  institutionName: string;
  /** Effective category: a Plaid code or a household category name; null is uncategorised. */
  category: string | null;
  /** The household's own choice, which overrides the bank's category. */
  userCategory: string | null;
  categoryDetailed: string | null;
  logoUrl: string | null;
  /** Normalised merchant key used by rules. */
  merchantKey: string | null;
  /** Empty when not split. */
  splits: TransactionSplit[];
  origin: 'PLAID' | 'MANUAL';
  /** Belongs to a matched transfer pair. */
  paired: boolean;
}

/** A transaction as its own address answers it: the list fields and the detail. */
export interface TransactionDetail extends Transaction {
  authorizedDate: string | null;
  authorizedDatetime: string | null;
  paymentChannel: string | null;
  website: string | null;
  location: TransactionLocation | null;
  counterparties: TransactionCounterparty[];
  originalDescription: string | null;
  note: string | null;
  hidden: boolean;
  pairId: string | null;
  pairedWith: PairedHalf | null;
}

export interface CategoryCents {
  category: string | null;
  cents: number;
}

/** Totals over the whole filtered set, not only the page. */
export interface TransactionSummary {
  /** Money in of non-transfers. */
  inCents: number;
  /** Money out of non-transfers, as a positive number. */
  outCents: number;
  netCents: number;
  /** Transactions, transfers included. */
  count: number;
  transferCents: number;
  /** Up to four categories with the most spending, largest first. */
  topCategories: CategoryCents[];
  uncategorizedCount: number;
  uncategorizedOutCents: number;
}

/** The answer of the transaction list. */
export interface TransactionList {
  rows: Transaction[];
  /** Rows in the whole filtered set. */
  total: number;
  /** 1-based. */
  page: number;
  pageSize: number;
  summary: TransactionSummary;
}
