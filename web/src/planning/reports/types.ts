// Monthly reports as the service answers them. Amounts are integer cents.

export type {
  Anomaly,
  CategoryShift,
  MonthInsights,
  Recap,
  ReportMonth,
  ReportMonths,
  SubscriptionChange,
} from '@service/planning/reports/schemas';
