/** Seconds the offline screen waits before each attempt; later attempts wait the last value. */
export const OFFLINE_RETRY_WAITS: readonly number[] = [2, 4, 8, 15, 30];

const LONGEST_WAIT = 30;

/** The wait before attempt `attempt` (counted from 0), in seconds. */
export function offlineRetryWait(attempt: number): number {
  return OFFLINE_RETRY_WAITS[Math.max(attempt, 0)] ?? LONGEST_WAIT;
}
