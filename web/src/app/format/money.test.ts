import { describe, expect, it } from 'vitest';
import {
  formatMoney,
  formatRate,
  moneyInputText,
  parseMoney,
  parseRate,
  reformatMoneyInput,
} from './money';

describe('formatMoney', () => {
  it.each([
    [123456, '$1,234.56'],
    [-500, '-$5.00'],
    [0, '$0.00'],
    [-0, '$0.00'],
    [100000000, '$1,000,000.00'],
    [5, '$0.05'],
    [-123456789, '-$1,234,567.89'],
  ])('%d cents is %s', (cents, text) => {
    expect(formatMoney(cents)).toBe(text);
  });
});

describe('formatRate', () => {
  it.each([
    [625, '6.25%'],
    [0, '0.00%'],
    [-0, '0.00%'],
    [5, '0.05%'],
    [29, '0.29%'],
    [1999, '19.99%'],
    [1000000, '10000.00%'],
  ])('%d bps is %s', (bps, text) => {
    expect(formatRate(bps)).toBe(text);
  });
});

describe('parseMoney', () => {
  it.each([
    ['1,234.5', 123450],
    ['$ 1,234.56', 123456],
    ['12', 1200],
    ['.5', 50],
    ['0.01', 1],
    // Halves go up, computed on the decimal text: 1.005 * 100 is 100.4999… in floating point.
    ['1.005', 101],
    ['1.015', 102],
    ['0.125', 13],
    ['1.0049', 100],
    ['0.004', 0],
    ['1e3', 100000],
    ['0', null],
    ['0.00', null],
    ['-5', null],
    ['abc', null],
    ['', null],
    ['$', null],
    ['1.2.3', null],
    ['0x10', null],
    ['Infinity', null],
    ['1e400', null],
  ])('%j gives %j', (text, cents) => {
    expect(parseMoney(text)).toBe(cents);
  });
});

describe('moneyInputText', () => {
  it.each([
    [120000, '1200'],
    [1250, '12.50'],
    [1205, '12.05'],
    [0, '0'],
    [99, '0.99'],
  ])('%d cents is %j', (cents, text) => {
    expect(moneyInputText(cents)).toBe(text);
  });

  it('round-trips through parseMoney', () => {
    for (const cents of [1, 99, 100, 1005, 123456, 100000000]) {
      expect(parseMoney(moneyInputText(cents))).toBe(cents);
    }
  });
});

describe('parseRate', () => {
  it.each([
    ['6.25', { kind: 'valid', bps: 625 }],
    [' 6.25 ', { kind: 'valid', bps: 625 }],
    ['0', { kind: 'valid', bps: 0 }],
    ['19.995', { kind: 'valid', bps: 2000 }],
    ['0.004', { kind: 'valid', bps: 0 }],
    ['-0.004', { kind: 'valid', bps: 0 }],
    ['1000', { kind: 'valid', bps: 100000 }],
    ['', { kind: 'none' }],
    ['   ', { kind: 'none' }],
    ['x', { kind: 'invalid' }],
    ['6.25%', { kind: 'invalid' }],
    ['-1', { kind: 'invalid' }],
    ['1000.01', { kind: 'invalid' }],
    ['Infinity', { kind: 'invalid' }],
  ])('%j gives %j', (text, result) => {
    expect(parseRate(text)).toEqual(result);
  });
});

/** "|" marks the caret in these cases. */
function withCaret(marked: string): [string, number] {
  return [marked.replace('|', ''), marked.indexOf('|')];
}

describe('reformatMoneyInput', () => {
  it.each([
    // whole texts, as pasted
    ['0012.345|', '12.34|'],
    ['.|5', '0.|5'],
    ['.5|', '0.5|'],
    ['1234567|', '1,234,567|'],
    ['|', '|'],
    ['0|', '0|'],
    ['000|', '0|'],
    ['0.|', '0.|'],
    ['1234.5|', '1234.5|'],
    ['1.2.3|', '1.23|'],
    ['$1,2a3|', '123|'],
    // single edits of an earlier value
    ['1,2394|', '12,394|'],
    ['1,29|34', '12,9|34'],
    ['1|234', '1|,234'],
    ['0|1,234', '|1,234'],
    ['|,234', '|234'],
    ['12,3456|', '123,456|'],
    ['12.345|', '12.34|'],
    ['12.3|45', '12.3|4'],
    ['12.3x|4', '12.3|4'],
  ])('%j becomes %j', (input, output) => {
    const [text, caret] = withCaret(input);
    const [expected, expectedCaret] = withCaret(output);
    expect(reformatMoneyInput(text, caret)).toEqual({ text: expected, caret: expectedCaret });
  });

  it.each([
    ['0012.345', '12.34'],
    ['.5', '0.5'],
    ['1234567', '1,234,567'],
  ])('typing %j key by key leaves %j', (keys, result) => {
    let state = { text: '', caret: 0 };
    for (const key of keys) {
      const text = state.text.slice(0, state.caret) + key + state.text.slice(state.caret);
      state = reformatMoneyInput(text, state.caret + 1);
    }
    expect(state).toEqual({ text: result, caret: result.length });
  });
});
