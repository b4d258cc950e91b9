// Recurring streams as the service answers them. Amounts are integer cents; `averageCents`,
// `lastCents` and `monthlyCents` are sizes, the direction gives the sign.

export type Frequency = 'UNKNOWN' | 'WEEKLY' | 'BIWEEKLY' | 'SEMI_MONTHLY' | 'MONTHLY' | 'ANNUALLY';
export type Direction = 'OUTFLOW' | 'INFLOW';
export type Lifecycle = 'ACTIVE' | 'CANCELLING' | 'CANCELLED';
export type Severity = 'alert' | 'warn' | 'info';

export interface StreamFlag {
  key: string;
  severity: Severity;
  dismissed: boolean;
}

export interface StreamCharge {
  id: string;
  date: string;
  amountCents: number;
  name: string;
  pending: boolean;
  accountId: string;
  accountName: string;
  accountMask: string | null;
  institutionName: string;
}

export interface RecurringStream {
  id: string;
  accountId: string;
  accountName: string;
  accountMask: string | null;
  merchantKey: string;
  label: string;
  direction: Direction;
  frequency: Frequency;
  averageCents: number;
  lastCents: number;
  monthlyCents: number;
  predictedNextDate: string | null;
  firstDate: string;
  lastDate: string;
  missingSince: string | null;
  lifecycle: Lifecycle;
  cancelEffective: string | null;
  cancelNote: string | null;
  cancelledAt: string | null;
  flags: StreamFlag[];
  dismissedFlags: string[];
  chargeCount: number;
  plaidStatus: string;
  plaidActive: boolean;
}

/** One stream with its history, oldest first: loaded when the detail panel shows it. */
export interface RecurringStreamDetail extends RecurringStream {
  charges: StreamCharge[];
}

export interface RecurringTotals {
  outflowMonthlyCents: number;
  inflowMonthlyCents: number;
  netMonthlyCents: number;
  alertCount: number;
}

export interface RecurringList {
  streams: RecurringStream[];
  totals: RecurringTotals;
  today: string;
}

export interface LifecycleChange {
  lifecycle: Lifecycle;
  cancelEffective: string | null;
  cancelNote: string | null;
}
