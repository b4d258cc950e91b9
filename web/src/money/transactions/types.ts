// The ledger's records as the service answers them. Amounts are signed integer cents (negative is
// money out), dates year-month-day texts.

export type {
  BulkAnswer,
  CategoryCents,
  Counterparty as TransactionCounterparty,
  LedgerPage as TransactionList,
  LedgerSummary as TransactionSummary,
  Location as TransactionLocation,
  PairedHalf,
  SplitPart as TransactionSplit,
  Transaction,
  TransactionDetail,
} from '@service/money/ledger/schemas';
