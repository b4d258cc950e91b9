import { describe, expect, it } from 'vitest';
import { FOLDED_INTO_ASCII, foldText } from '../../src/platform/fold.js';

describe('foldText', () => {
  it('folds no character beyond ASCII to ASCII but those FOLDED_INTO_ASCII names, and folding twice changes nothing', () => {
    const intoAscii = new Set<string>();
    const unstable: number[] = [];
    for (let code = 0x80; code <= 0x10ffff; code++) {
      if (code >= 0xd800 && code <= 0xdfff) continue;
      const folded = foldText(String.fromCodePoint(code));
      if (/^[\u0000-\u007f]+$/.test(folded)) intoAscii.add(folded);
      if (foldText(folded) !== folded) unstable.push(code);
    }
    expect([...intoAscii].sort().join('')).toBe([...FOLDED_INTO_ASCII].sort().join(''));
    expect(unstable).toEqual([]);
  });
});
