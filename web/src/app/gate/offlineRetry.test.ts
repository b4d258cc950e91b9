import { describe, expect, it } from 'vitest';
import { offlineRetryWait } from './offlineRetry';

describe('offlineRetryWait', () => {
  it('waits 2, 4, 8, 15 and then 30 seconds for every later attempt', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 50].map(offlineRetryWait)).toEqual([2, 4, 8, 15, 30, 30, 30, 30]);
  });
});
