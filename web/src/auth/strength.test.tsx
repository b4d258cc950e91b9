import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { estimateStrength } from './estimator';
import { PasswordChecklist, StrengthMeter } from './PasswordStrength';
import type { StrengthResult } from './strength';

const HINT = 'Add more words that are less common.';

describe('strength meter', () => {
  it.each<[number, string, string, boolean]>([
    [0, 'Very weak', 'negative', true],
    [1, 'Very weak', 'negative', true],
    [2, 'Weak', 'warning', true],
    [3, 'Good', 'positive', false],
    [4, 'Strong', 'positive', false],
  ])(
    'score %i fills that many bars, reads %s in the %s colour',
    (score, label, tone, hintShown) => {
      const { container } = render(<StrengthMeter result={{ score, hint: HINT }} />);
      const bars = [...container.querySelectorAll('.strength-bar')];
      expect(bars).toHaveLength(4);
      expect(bars.map((bar) => bar.hasAttribute('data-filled'))).toEqual(
        [1, 2, 3, 4].map((k) => k <= score),
      );
      for (const bar of bars.slice(0, score)) expect(bar).toHaveAttribute('data-tone', tone);
      expect(screen.getByText(label)).toHaveAttribute('data-tone', tone);
      expect(screen.queryByText(HINT) !== null).toBe(hintShown);
    },
  );

  it('shows nothing until a result exists, and no hint when there is none', () => {
    const { container, rerender } = render(<StrengthMeter result={null} />);
    expect(container).toBeEmptyDOMElement();
    rerender(<StrengthMeter result={{ score: 1, hint: null }} />);
    expect(screen.getByText('Very weak')).toBeInTheDocument();
    expect(container.querySelector('.strength-hint')).toBeNull();
  });
});

describe('password checklist', () => {
  it.each<[string, StrengthResult | null, boolean, boolean]>([
    ['', null, false, false],
    ['123456789', { score: 4, hint: null }, false, true],
    ['1234567890', null, true, false],
    ['1234567890', { score: 2, hint: null }, true, false],
    ['1234567890', { score: 3, hint: null }, true, true],
  ])('%j with %j: length met %s, strength met %s', (password, result, length, strong) => {
    render(<PasswordChecklist password={password} result={result} />);
    const row = (text: string) => screen.getByText(text).closest('li');
    expect(row('At least 10 characters')).toHaveAttribute('data-met', String(length));
    expect(row('Hard to guess — avoid names, dates, and common words')).toHaveAttribute(
      'data-met',
      String(strong),
    );
  });
});

describe('estimateStrength', () => {
  it.each<[string, string[], number, string | null]>([
    ['password', [], 0, 'This is a heavily used password.'],
    ['password12', [], 1, 'This is a commonly used password.'],
    // No warning: the first suggestion is the hint.
    ['Summer2024!', [], 2, 'Add more words that are less common.'],
    ['fenmorfenmor', [], 2, 'Repeated character patterns like "abcabcabc" are easy to guess.'],
    ['maplecanoe17', [], 3, null],
    ['zebra-lamp-91', [], 4, null],
    // The user's own words count as easy to guess; empty ones are dropped.
    ['quillbramble@example.com', [], 4, null],
    [
      'quillbramble@example.com',
      ['quillbramble@example.com', ''],
      0,
      'There should not be any personal or page related data.',
    ],
  ])('%j with words %j scores %i', async (password, words, score, hint) => {
    await expect(estimateStrength(password, words)).resolves.toEqual({ score, hint });
  });
});
