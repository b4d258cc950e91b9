// Recurring streams as the service answers them. Amounts are integer cents; `averageCents`,
// `lastCents` and `monthlyCents` are sizes, the direction gives the sign.

export type {
  Direction,
  Flag as StreamFlag,
  Frequency,
  Lifecycle,
  LifecycleChange,
  RecurringList,
  RecurringStream,
  RecurringStreamDetail,
  RecurringTotals,
  Severity,
  StreamCharge,
} from '@service/planning/recurring/schemas';
