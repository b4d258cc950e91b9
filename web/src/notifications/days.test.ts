import { describe, expect, it } from 'vitest';
import { byDay, dayHeading, longDate } from './days';

const at = (day: string, hour = 12) => new Date(`${day}T${String(hour).padStart(2, '0')}:00:00`).toISOString();

describe('day headings', () => {
  it.each([
    [at('2026-03-05'), 'Today'],
    [at('2026-03-06'), 'Today'],
    [at('2026-03-04', 0), 'Yesterday'],
    [at('2026-03-03', 23), 'Mar 3'],
    [at('2025-12-31'), 'Dec 31'],
  ])('%s on 2026-03-05 is under "%s"', (createdAt, heading) => {
    expect(dayHeading(createdAt, '2026-03-05')).toBe(heading);
  });

  it('puts consecutive rows of one day under one heading, in list order', () => {
    const rows = [at('2026-03-05', 9), at('2026-03-05', 8), at('2026-03-04'), at('2026-03-01'), at('2026-03-01')].map((createdAt, i) => ({ i, createdAt }));
    expect(byDay(rows, '2026-03-05').map((section) => [section.heading, section.rows.map((row) => row.i)])).toEqual([
      ['Today', [0, 1]],
      ['Yesterday', [2]],
      ['Mar 1', [3, 4]],
    ]);
  });

  it('writes the drawer date with the year', () => {
    expect(longDate(at('2026-03-05'))).toBe('Mar 5, 2026');
  });
});
