// The ledger's records, the query it asks with, and the transaction row that other pages reuse.

export type * from './types';
export {
  EMPTY_RANGE,
  INITIAL_VIEW,
  ledgerQuery,
  presetDates,
  type DayRange,
  type LedgerFilters,
  type LedgerView,
  type Preset,
  type SortOrder,
} from './query';
export { rowActions, type RowAction, type RowActionKey } from './actions';
export {
  CategoryChip,
  TransactionLogo,
  TransactionRow,
  type TransactionRowMenu,
  type TransactionRowProps,
} from './TransactionRow';
export { accountLabel, initialsOf, titleOf } from './wording';
export type {
  BulkBarSlotProps,
  DetailSlotProps,
  LedgerReport,
  LedgerSlots,
  TransferReviewSlotProps,
} from './slots';
