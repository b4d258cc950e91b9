import { describe, expect, it } from 'vitest';
import { withCursor, withQuery } from './query';

describe('withQuery', () => {
  it.each([
    [{ q: '', limit: 0, accountId: 'acc-1' }, '/api/transactions?accountId=acc-1'],
    [{ q: '', limit: 0, pending: false, category: null, merchant: undefined }, '/api/transactions'],
    [{}, '/api/transactions'],
    [
      { limit: 50, pending: true, q: 'coffee & cake' },
      '/api/transactions?limit=50&pending=true&q=coffee%20%26%20cake',
    ],
    [
      { 'min amount': -1250, month: '2025-03' },
      '/api/transactions?min%20amount=-1250&month=2025-03',
    ],
  ])('of %o is %s', (query, expected) => {
    expect(withQuery('/api/transactions', query)).toBe(expected);
  });
});

describe('withCursor', () => {
  it.each([
    ['/api/transactions', 'c1', '/api/transactions?after=c1'],
    ['/api/transactions?limit=50', 'c1', '/api/transactions?limit=50&after=c1'],
    ['/api/transactions', '2025-03-01 tx 9', '/api/transactions?after=2025-03-01%20tx%209'],
    ['/api/transactions?q=a', 'a/b+c=d&e', '/api/transactions?q=a&after=a%2Fb%2Bc%3Dd%26e'],
  ])('%s after %j is %s', (path, cursor, expected) => {
    expect(withCursor(path, cursor)).toBe(expected);
  });

  it('composes with withQuery', () => {
    expect(withCursor(withQuery('/api/transactions', { q: '' }), 'x y')).toBe(
      '/api/transactions?after=x%20y',
    );
  });
});
