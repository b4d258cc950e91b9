// The dashboard's records as the service answers them. Amounts are integer cents.

export type HistoryRange = '1m' | '3m' | '1y' | 'all';

export interface HistoryPoint {
  date: string;
  netCents: number;
  assetCents: number;
  debtCents: number;
}

export interface History {
  points: HistoryPoint[];
  trackingSince: string | null;
}

export interface CashFlowMonth {
  month: string;
  inCents: number;
  outCents: number;
  netCents: number;
  partial: boolean;
}

export interface CashFlow {
  months: CashFlowMonth[];
  today: string;
}

export interface Bill {
  streamId: string;
  label: string;
  date: string;
  cents: number;
}

export interface Commitments {
  availableCents: number;
  dueCents: number;
  cushionCents: number;
  bills: Bill[];
  windowEnd: string;
  today: string;
  lowest: { date: string; balanceCents: number } | null;
}

export interface Pace {
  month: string;
  dayOfMonth: number;
  daysInMonth: number;
  spentCents: number;
  typicalToDateCents: number | null;
  typicalMonthCents: number | null;
  projectedCents: number;
  today: string;
}
