import { describe, expect, it } from 'vitest';
import {
  COLLAPSED_STORAGE_KEY,
  readCollapsed,
  setAllCollapsed,
  toggleCollapsed,
} from './collapsed';

const stored = () => window.localStorage.getItem(COLLAPSED_STORAGE_KEY);

describe('the collapsed set', () => {
  it.each([
    ['a lone opening brace', '{', []],
    ['an object', '{"a":1}', []],
    ['a string', '"item-1"', []],
    ['null', 'null', []],
    ['a number', '42', []],
    [
      'non-string elements',
      '["item-1", 7, null, {"id":"x"}, ["CASH"], "CASH"]',
      ['item-1', 'CASH'],
    ],
    ['a clean list', '["item-1","item-2"]', ['item-1', 'item-2']],
  ])('reads %s as %j', (_, text, expected) => {
    window.localStorage.setItem(COLLAPSED_STORAGE_KEY, text);
    expect([...readCollapsed()]).toEqual(expected);
  });

  it('is empty when nothing is stored', () => {
    expect(readCollapsed().size).toBe(0);
  });

  it('a damaged value is overwritten by the next toggle', () => {
    window.localStorage.setItem(COLLAPSED_STORAGE_KEY, '{');
    expect([...toggleCollapsed('item-1')]).toEqual(['item-1']);
    expect(stored()).toBe('["item-1"]');
    toggleCollapsed('item-1');
    expect(stored()).toBe('[]');
  });

  it('a toggle works on what storage holds now, not on an older copy', () => {
    toggleCollapsed('item-1');
    // Another page of the app collapsed a manual card meanwhile.
    window.localStorage.setItem(COLLAPSED_STORAGE_KEY, '["item-1","CASH"]');
    expect([...toggleCollapsed('item-2')].sort()).toEqual(['CASH', 'item-1', 'item-2']);
  });

  it('collapsing and expanding all touches only the keys given', () => {
    window.localStorage.setItem(COLLAPSED_STORAGE_KEY, '["CASH","a"]');
    expect([...setAllCollapsed(['a', 'b'], true)].sort()).toEqual(['CASH', 'a', 'b']);
    expect([...setAllCollapsed(['a', 'b'], false)]).toEqual(['CASH']);
    expect(stored()).toBe('["CASH"]');
  });
});
