// Texts of the ledger: row titles and initials, the account line, the summary panel's labels and
// the transfer review link.

import { formatMoney } from '../../app/format';
import type { Preset } from './query';
import type { Transaction } from './types';

/** The merchant, or the description as recorded. */
export const titleOf = (t: Pick<Transaction, 'merchantName' | 'name'>): string =>
  t.merchantName || t.name;

/**
 * Two letters for a transaction without a logo: from its title with only letters and spaces kept,
 * the first letters of the first two words, or the first two letters of a single word; upper case.
 */
export function initialsOf(t: Pick<Transaction, 'merchantName' | 'name'>): string {
  const text = titleOf(t)
    .replace(/[^\p{L}\s]/gu, '')
    .trim();
  const words = text.split(/\s+/).filter(Boolean);
  // Only letters are left, so code points are whole characters.
  const first = (word = '') => Array.from(word)[0] ?? '';
  const letters =
    words.length >= 2 ? first(words[0]) + first(words[1]) : Array.from(text).slice(0, 2).join('');
  return letters.toUpperCase();
}

/** "Everyday Checking ···0000", or the name alone without a mask. */
/** The account filter's heading over the manual accounts, as their transactions name them. */
export const MANUAL_ACCOUNTS_GROUP = 'Manual';

export const accountLabel = (name: string, mask: string | null): string =>
  mask ? `${name} ···${mask}` : name;

export const PRESET_LABELS: Record<Exclude<Preset, 'custom'>, string> = {
  '7d': '7 days',
  '30d': '30 days',
  month: 'This month',
  all: 'All',
};

/** The summary's range label for a preset. */
export function rangeLabel(preset: Preset): string {
  switch (preset) {
    case '7d':
      return 'Last 7 days';
    case '30d':
      return 'Last 30 days';
    case 'month':
      return 'This month';
    case 'all':
      return 'All time';
    case 'custom':
      return 'Custom range';
  }
}

/** Labels of the summary: a loan account's balance change, or the net flow of everything else. */
export function summaryLabels(loan: boolean): {
  heading: string;
  inLabel: string;
  outLabel: string;
} {
  return loan
    ? { heading: 'Balance change', inLabel: 'Paid to loan', outLabel: 'Interest & charges' }
    : { heading: 'Net flow', inLabel: 'In', outLabel: 'Out' };
}

/** "<n> uncategorized" and what they spent. */
export function uncategorizedLines(count: number, outCents: number): [string, string] {
  return [`${String(count)} uncategorized`, `${formatMoney(outCents)} spent without a category.`];
}

/** "1 transfer needs review →", "3 transfers need review →". */
export function reviewLinkText(count: number): string {
  return `${count === 1 ? '1 transfer needs' : `${String(count)} transfers need`} review →`;
}
