import { describe, expect, it } from 'vitest';
import { NO_SELECTION, tick, type Selection } from './selection';

const page1 = ['r1', 'r2', 'r3', 'r4', 'r5', 'r6', 'r7', 'r8'];
const page2 = ['s1', 's2', 's3', 's4'];
const ids = (s: Selection) => [...s.ids].sort();

describe('ticking rows', () => {
  it('adds the rows from the anchor to a Shift-ticked row, either way round', () => {
    const third = tick(NO_SELECTION, 'r3', false, page1);
    expect(ids(tick(third, 'r7', true, page1))).toEqual(['r3', 'r4', 'r5', 'r6', 'r7']);
    const seventh = tick(NO_SELECTION, 'r7', false, page1);
    expect(ids(tick(seventh, 'r3', true, page1))).toEqual(['r3', 'r4', 'r5', 'r6', 'r7']);
  });

  it('keeps the selection across pages; an anchor on another page selects only the ticked row', () => {
    const onFirst = tick(tick(NO_SELECTION, 'r2', false, page1), 'r4', true, page1);
    const onSecond = tick(onFirst, 's3', true, page2);
    expect(ids(onSecond)).toEqual(['r2', 'r3', 'r4', 's3']);
    expect(onSecond.anchor).toBe('s3');
    // Back on the first page a Shift-tick from an anchor now on the second page adds one row.
    expect(ids(tick(onSecond, 'r7', true, page1))).toEqual(['r2', 'r3', 'r4', 'r7', 's3']);
  });

  it('toggles with a plain tick, and with Shift but no anchor', () => {
    const on = tick(NO_SELECTION, 'r5', true, page1);
    expect(ids(on)).toEqual(['r5']);
    const off = tick(on, 'r5', false, page1);
    expect(ids(off)).toEqual([]);
    expect(off.anchor).toBe('r5');
    // A Shift-range only ever adds.
    const range = tick(tick(NO_SELECTION, 'r4', false, page1), 'r2', true, page1);
    expect(ids(tick({ ...range, anchor: 'r1' }, 'r3', true, page1))).toEqual([
      'r1',
      'r2',
      'r3',
      'r4',
    ]);
  });
});
