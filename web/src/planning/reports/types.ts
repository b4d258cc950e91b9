// Monthly reports as the service answers them. Amounts are integer cents.

export interface ReportMonth {
  /** YYYY-MM */
  month: string;
  inCents: number;
  outCents: number;
  netCents: number;
  transactionCount: number;
  /** The month still in progress. */
  partial: boolean;
  /** Figures drawn as the entry's small trend line. */
  series: number[];
}

export interface ReportMonths {
  /** Newest first. */
  months: ReportMonth[];
}

export interface CategoryShift {
  category: string;
  currentCents: number;
  /** The category's average over the three months before. */
  baselineCents: number;
  deltaCents: number;
}

export type Anomaly =
  | {
      kind: 'large-transaction';
      transactionId: string;
      merchant: string;
      category: string | null;
      amountCents: number;
      typicalCents: number;
    }
  | {
      kind: 'new-merchant';
      transactionId: string;
      merchant: string;
      category: string | null;
      amountCents: number;
    };

export type Direction = 'OUTFLOW' | 'INFLOW';

interface StreamChangeBase {
  streamId: string;
  label: string;
  direction: Direction;
}

/** A price change, a new stream, or (any other kind) a stream that did not charge or pay this month. */
export type SubscriptionChange = StreamChangeBase &
  (
    | { kind: 'price-change'; oldCents: number; newCents: number }
    | { kind: 'new-stream'; amountCents: number }
    | { kind: string & {}; expectedCents: number }
  );

export type Recap =
  | { kind: 'over-budget'; category: string; limitCents: number; overCents: number }
  | { kind: 'budgets-kept'; kept: number; total: number }
  /** `rate` is a fraction: 0.66 for 66 %. */
  | { kind: 'savings-rate'; rate: number; netCents: number; inCents: number }
  | { kind: 'net-worth'; changeCents: number };

export interface MonthInsights {
  month: string;
  partial: boolean;
  categoryShifts: CategoryShift[];
  anomalies: Anomaly[];
  subscriptionChanges: SubscriptionChange[];
  recap: Recap[];
}
