// The split editor's rules: the parts it starts with, how a typed amount reads, the status line
// and the first reason the parts cannot be saved.

import { formatMoney } from '../../app/format';
import type { Transaction, TransactionSplit } from '../transactions';

/** A part as it is being edited: the amount is the text as typed, in dollars, without a sign. */
export interface EditedPart {
  category: string | null;
  amount: string;
}

/** Dollars with two decimals, without a sign: 1234 cents gives "12.34". */
export function dollarsText(cents: number): string {
  const abs = Math.abs(cents);
  return `${String(Math.floor(abs / 100))}.${String(abs % 100).padStart(2, '0')}`;
}

/**
 * The parts the editor starts with: the existing ones, or, for an unsplit transaction, the whole
 * amount in its category and an empty second part.
 */
export function startingParts(
  t: Pick<Transaction, 'splits' | 'category' | 'amountCents'>,
): EditedPart[] {
  if (t.splits.length > 0) {
    return t.splits.map((part) => ({
      category: part.category,
      amount: dollarsText(part.amountCents),
    }));
  }
  return [
    { category: t.category, amount: dollarsText(t.amountCents) },
    { category: null, amount: '' },
  ];
}

/** Plain decimal digits with an optional sign and point: no hex, exponent or separators. */
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)$/;

/**
 * A typed amount in whole cents, without a sign: the text as a decimal number, its absolute value
 * times 100, rounded (halves up); 0 for anything that is not plain decimal digits ("1,000",
 * "0x14" and "1e2" read as 0).
 */
export function partCents(text: string): number {
  const trimmed = text.trim();
  if (!DECIMAL.test(trimmed)) return 0;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return 0;
  // Through a fixed-point text, so that 0.285 reads as 29 cents and not as 28.499….
  return Math.round(Number((Math.abs(value) * 100).toFixed(6)));
}

/** The parts as they are saved: cents with the transaction's sign (minus for money out). */
export function signedParts(parts: readonly EditedPart[], amountCents: number): TransactionSplit[] {
  const sign = amountCents < 0 ? -1 : 1;
  return parts.map((part) => ({
    category: part.category,
    amountCents: sign * partCents(part.amount),
  }));
}

/** The transaction's absolute amount minus what the parts hold. */
export function remainderCents(parts: readonly EditedPart[], amountCents: number): number {
  return Math.abs(amountCents) - parts.reduce((sum, part) => sum + partCents(part.amount), 0);
}

/** "All $50.00 allocated", "$10.00 left to allocate" or "$10.00 over". */
export function statusText(remainder: number, amountCents: number): string {
  if (remainder === 0) return `All ${formatMoney(Math.abs(amountCents))} allocated`;
  return remainder > 0
    ? `${formatMoney(remainder)} left to allocate`
    : `${formatMoney(-remainder)} over`;
}

/** The first reason the signed parts cannot split a transaction of `amountCents`; null when they can. */
export function splitProblem(
  parts: readonly TransactionSplit[],
  amountCents: number,
): string | null {
  if (parts.length < 2) return 'A split needs at least 2 parts';
  if (parts.some((part) => part.amountCents === 0)) return 'Every part needs an amount';
  if (parts.some((part) => Math.sign(part.amountCents) !== Math.sign(amountCents))) {
    return 'Every part must match the transaction direction';
  }
  if (parts.reduce((sum, part) => sum + part.amountCents, 0) !== amountCents) {
    return 'Parts must add up to the transaction amount';
  }
  return null;
}
