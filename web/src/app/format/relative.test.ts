import { afterAll, describe, expect, it } from 'vitest';
import { sinceSync, timeAgo } from './relative';

// Set before the case tables below build their dates.
const savedZone = process.env.TZ;
process.env.TZ = 'America/New_York';
afterAll(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

const now = new Date('2026-03-05T12:00:00-05:00').getTime();
const secondsAgo = (s: number) => new Date(now - s * 1000).toISOString();

describe('sinceSync', () => {
  it.each([
    [59, 'Just now'],
    [59.4, 'Just now'],
    [59.5, '1 minute ago'],
    [60, '1 minute ago'],
    [61, '1 minute ago'],
    [119, '1 minute ago'],
    [120, '2 minutes ago'],
    [3599, '59 minutes ago'],
    [3600, '1 hour ago'],
    [86399, '23 hours ago'],
    [86400, '1 day ago'],
    [3 * 86400, '3 days ago'],
    [604800, '1 week ago'],
    [2592000 - 1, '4 weeks ago'],
    [2592000, '1 month ago'],
    [31536000 - 1, '12 months ago'],
    [31536000, '1 year ago'],
    [3 * 31536000, '3 years ago'],
    [0, 'Just now'],
    [-5, 'Just now'],
    [-3600, 'Just now'],
  ])('%d seconds ago is %j', (seconds, text) => {
    expect(sinceSync(secondsAgo(seconds), now)).toBe(text);
  });

  it.each([null, undefined, 'not a date'])('%j is "Never synced"', (moment) => {
    expect(sinceSync(moment, now)).toBe('Never synced');
  });

  it('accepts dates and numbers', () => {
    expect(sinceSync(new Date(now - 7200_000), new Date(now))).toBe('2 hours ago');
    expect(sinceSync(now - 7200_000, now)).toBe('2 hours ago');
  });
});

describe('timeAgo', () => {
  it.each([
    [-10, 'Just now'],
    [0, 'Just now'],
    [59.999, 'Just now'],
    [60, '1 min ago'],
    [3599, '59 min ago'],
    [3600, '1 h ago'],
    [86399, '23 h ago'],
    [86400, 'Yesterday'],
    [30 * 3600, 'Yesterday'],
    [172799, 'Yesterday'],
    [172800, 'Mar 3'],
    [50 * 3600, 'Mar 3'],
    // 2026-03-03 02:00 UTC is still 2 March in New York
    [(2 * 24 + 15) * 3600, 'Mar 2'],
  ])('%d seconds ago is %j', (seconds, text) => {
    expect(timeAgo(secondsAgo(seconds), now)).toBe(text);
  });
});
