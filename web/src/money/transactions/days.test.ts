import { describe, expect, it } from 'vitest';
import { dayHeading, groupByDay } from './days';

describe('day headings', () => {
  it.each([
    ['2025-03-10', 'Today'],
    ['2025-03-09', 'Yesterday'],
    ['2025-03-05', 'Wed · Mar 5'],
    ['2025-01-01', 'Wed · Jan 1'],
    ['2024-12-31', 'Tue · Dec 31, 2024'],
    ['2024-03-04', 'Mon · Mar 4, 2024'],
  ])('%s on 10 March 2025 reads %j', (day, heading) => {
    expect(dayHeading(day, '2025-03-10')).toBe(heading);
  });

  it('says Yesterday across a year end', () => {
    expect(dayHeading('2024-12-31', '2025-01-01')).toBe('Yesterday');
  });
});

describe('day groups', () => {
  it('groups by date in first-seen order and totals each day', () => {
    const rows = [
      { id: 'a', date: '2025-03-10', amountCents: -500 },
      { id: 'b', date: '2025-03-09', amountCents: 250000 },
      { id: 'c', date: '2025-03-10', amountCents: -1250 },
      { id: 'd', date: '2025-03-09', amountCents: -1000 },
    ];
    expect(groupByDay(rows)).toEqual([
      { date: '2025-03-10', rows: [rows[0], rows[2]], totalCents: -1750 },
      { date: '2025-03-09', rows: [rows[1], rows[3]], totalCents: 249000 },
    ]);
  });
});
