import type { FastifyReply } from 'fastify';

/**
 * Counts failed attempts per key (an account, a client address) and locks a key out for a
 * while after too many. Each further lockout doubles the wait up to a ceiling; a key that
 * has been quiet for `forgetAfterMs` (and is not locked) starts afresh. State is kept in
 * memory: a restart forgets it.
 */
export interface LimiterPolicy {
  /** Failures that cause a lockout. */
  maxFailures: number;
  /** Length of the first lockout. */
  firstLockoutMs: number;
  /** The longest lockout. */
  maxLockoutMs: number;
  /** Quiet time after which a key's failures and lockouts are forgotten. */
  forgetAfterMs: number;
}

interface Entry {
  failures: number;
  lockouts: number;
  lockedUntil: number;
  lastFailureAt: number;
}

/** Entries kept before stale ones are swept. */
const SWEEP_AT = 10_000;
/** The wait told while attempts still being checked would reach the limit. */
export const BUSY_WAIT_MS = 1000;

export class AttemptLimiter {
  private readonly entries = new Map<string, Entry>();
  /** Attempts begun and not yet ended, per key. */
  private readonly inFlight = new Map<string, number>();

  constructor(readonly policy: LimiterPolicy) {}

  /** The length of the n-th lockout (n from 1). */
  lockoutMs(n: number): number {
    return Math.min(this.policy.firstLockoutMs * 2 ** Math.max(0, n - 1), this.policy.maxLockoutMs);
  }

  private current(key: string, now: number): Entry | undefined {
    const entry = this.entries.get(key);
    if (
      entry &&
      entry.lockedUntil <= now &&
      now - Math.max(entry.lastFailureAt, entry.lockedUntil) >= this.policy.forgetAfterMs
    ) {
      this.entries.delete(key);
      return undefined;
    }
    return entry;
  }

  /**
   * Milliseconds until `key` may try again; 0 when it may now. Attempts still being checked
   * count as failures here, so a burst of simultaneous attempts cannot pass the limit.
   */
  retryAfterMs(key: string, now: number): number {
    const entry = this.current(key, now);
    const locked = entry ? Math.max(0, entry.lockedUntil - now) : 0;
    if (locked > 0) return locked;
    const pending = (entry?.failures ?? 0) + (this.inFlight.get(key) ?? 0);
    return pending >= this.policy.maxFailures ? BUSY_WAIT_MS : 0;
  }

  /** Marks an attempt as being checked; `end` it once its failure (if any) is recorded. */
  begin(key: string): void {
    this.inFlight.set(key, (this.inFlight.get(key) ?? 0) + 1);
  }

  end(key: string): void {
    const count = (this.inFlight.get(key) ?? 0) - 1;
    if (count > 0) this.inFlight.set(key, count);
    else this.inFlight.delete(key);
  }

  /** Records a failure; returns the lockout it caused in ms, or 0. */
  fail(key: string, now: number): number {
    const entry = this.current(key, now) ?? {
      failures: 0,
      lockouts: 0,
      lockedUntil: 0,
      lastFailureAt: now,
    };
    entry.failures += 1;
    entry.lastFailureAt = now;
    this.entries.set(key, entry);
    if (entry.failures < this.policy.maxFailures) {
      this.sweep(now);
      return 0;
    }
    return this.lock(key, now);
  }

  /** Locks `key` out now (the next lockout in its series); returns the lockout in ms. */
  lock(key: string, now: number): number {
    const entry = this.current(key, now) ?? {
      failures: 0,
      lockouts: 0,
      lockedUntil: 0,
      lastFailureAt: now,
    };
    entry.failures = 0;
    entry.lockouts += 1;
    entry.lastFailureAt = now;
    const ms = this.lockoutMs(entry.lockouts);
    entry.lockedUntil = now + ms;
    this.entries.set(key, entry);
    return ms;
  }

  /** Forgets the failures of `key` (after a success). */
  clear(key: string): void {
    this.entries.delete(key);
  }

  private sweep(now: number): void {
    if (this.entries.size < SWEEP_AT) return;
    for (const key of [...this.entries.keys()]) this.current(key, now);
  }
}

/** The message of a 429 answer. */
export function tooManyAttemptsMessage(retryAfterMs: number): string {
  const seconds = Math.max(1, Math.ceil(retryAfterMs / 1000));
  return `Too many attempts. Try again in ${seconds} second${seconds === 1 ? '' : 's'}.`;
}

/** Answers 429 "Too many attempts. Try again in N seconds." with `retry-after`. */
export function sendTooManyAttempts(reply: FastifyReply, retryAfterMs: number) {
  return reply
    .code(429)
    .header('retry-after', String(Math.max(1, Math.ceil(retryAfterMs / 1000))))
    .send({ message: tooManyAttemptsMessage(retryAfterMs), code: 'TOO_MANY_ATTEMPTS' });
}

/** Five failures, then 30 s locked, doubling up to 15 minutes; forgotten after 15 quiet minutes. */
export const ACCOUNT_POLICY: LimiterPolicy = {
  maxFailures: 5,
  firstLockoutMs: 30_000,
  maxLockoutMs: 15 * 60_000,
  forgetAfterMs: 15 * 60_000,
};

/**
 * Per client address: twenty, then the same waits. Every person on this machine shares the
 * loopback address, so a limit per address only ever holds up what has no account to protect:
 * sign-ins of unknown e-mail addresses, address look-ups and reset requests.
 */
export const CLIENT_ADDRESS_POLICY: LimiterPolicy = { ...ACCOUNT_POLICY, maxFailures: 20 };
