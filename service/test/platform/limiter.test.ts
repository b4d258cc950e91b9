import { describe, expect, it } from 'vitest';
import { AttemptLimiter, BUSY_WAIT_MS, tooManyAttemptsMessage } from '../../src/platform/limiter.js';

const policy = {
  maxFailures: 3,
  firstLockoutMs: 30_000,
  maxLockoutMs: 15 * 60_000,
  forgetAfterMs: 15 * 60_000,
};

/** Fails `key` until it is locked; returns the lockout. */
function failUntilLocked(limiter: AttemptLimiter, key: string, now: number): number {
  for (let i = 1; i < policy.maxFailures; i++) expect(limiter.fail(key, now)).toBe(0);
  return limiter.fail(key, now);
}

describe('AttemptLimiter', () => {
  it('locks after the allowed failures, doubling each lockout up to the ceiling', () => {
    const limiter = new AttemptLimiter(policy);
    let now = 0;
    const lockouts: number[] = [];
    for (let round = 0; round < 7; round++) {
      const lockout = failUntilLocked(limiter, 'a', now);
      lockouts.push(lockout / 1000);
      expect(limiter.retryAfterMs('a', now + lockout - 1)).toBe(1);
      expect(limiter.retryAfterMs('b', now)).toBe(0);
      now += lockout;
      expect(limiter.retryAfterMs('a', now)).toBe(0);
    }
    expect(lockouts).toEqual([30, 60, 120, 240, 480, 900, 900]);
  });

  it('starts afresh after a success or a quiet spell, and not before', () => {
    const limiter = new AttemptLimiter(policy);
    expect(failUntilLocked(limiter, 'a', 0)).toBe(30_000);
    // Quiet for less than the forget time after the lockout ended: the series goes on.
    expect(failUntilLocked(limiter, 'a', 30_000 + 60_000)).toBe(60_000);
    // Quiet long enough: the first lockout again.
    const later = 150_000 + policy.forgetAfterMs;
    expect(failUntilLocked(limiter, 'a', later)).toBe(30_000);

    limiter.clear('a');
    expect(limiter.retryAfterMs('a', later)).toBe(0);
    expect(failUntilLocked(limiter, 'a', later)).toBe(30_000);
  });

  it('counts attempts still being checked, so a burst cannot pass the limit', () => {
    const limiter = new AttemptLimiter(policy);
    limiter.fail('a', 0);
    limiter.begin('a');
    expect(limiter.retryAfterMs('a', 0)).toBe(0);
    limiter.begin('a');
    expect(limiter.retryAfterMs('a', 0)).toBe(BUSY_WAIT_MS);
    limiter.end('a');
    expect(limiter.retryAfterMs('a', 0)).toBe(0);
    limiter.end('a');
    expect(limiter.retryAfterMs('a', 0)).toBe(0);
  });

  it('locks at once when asked, in the same series', () => {
    const limiter = new AttemptLimiter(policy);
    expect(limiter.lock('a', 0)).toBe(30_000);
    expect(limiter.lock('a', 30_000)).toBe(60_000);
  });
});

it.each([
  [30_000, 'Too many attempts. Try again in 30 seconds.'],
  [1_200, 'Too many attempts. Try again in 2 seconds.'],
  [1_000, 'Too many attempts. Try again in 1 second.'],
  [0, 'Too many attempts. Try again in 1 second.'],
])('tells a wait of %i ms as %j', (ms, text) => {
  expect(tooManyAttemptsMessage(ms)).toBe(text);
});
