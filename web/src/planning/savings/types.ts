// The household's savings as the service answers every savings call. Amounts are integer cents.

/** An account that can join the savings pool. */
export interface PoolAccount {
  id: string;
  name: string;
  mask: string | null;
  subtype: string | null;
  /** 0 when the balance is unknown. */
  currentCents: number;
  inPool: boolean;
}

export interface Goal {
  id: string;
  /** At most 60 characters. */
  name: string;
  /** Above zero. */
  targetCents: number;
  /** YYYY-MM-DD, or null. */
  targetDate: string | null;
  /** Priority, ascending. */
  position: number;
  allocatedCents: number;
  /** Target less allotment. */
  remainingCents: number;
  complete: boolean;
  requiredMonthlyCents: number | null;
  projectedDate: string | null;
  onTrack: boolean | null;
}

export interface Savings {
  /** The day the figures refer to (YYYY-MM-DD). */
  today: string;
  poolCents: number;
  accounts: PoolAccount[];
  /** In priority order. */
  goals: Goal[];
  allocatedCents: number;
  /** The pool (when positive) less what goals take. */
  unallocatedCents: number;
  /** The pool's trend per month (negative when it shrinks), or null without enough history. */
  observedMonthlyCents: number | null;
  /** Days of pool history the trend rests on. */
  historyDays: number;
}

/** What the goal dialog sends. */
export interface GoalFields {
  name: string;
  targetCents: number;
  targetDate: string | null;
}
