// The dashboard's records as the service answers them. Amounts are integer cents.

export type {
  Bill,
  CashFlow,
  CashFlowMonth,
  Commitments,
  History,
  HistoryPoint,
  HistoryRange,
  Pace,
} from '@service/planning/dashboard/schemas';
