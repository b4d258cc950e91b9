import type { Db } from './db.js';

/**
 * Case folding for searches: each character to its lower-case form where that is a single
 * character (so "É" reads "é" and "Σ" reads "σ"), as the trigram index folds its texts. Searches
 * of every length compare folded texts, so a search finds the same rows however long it is.
 */
export function foldText(text: string): string {
  let folded = '';
  for (const char of text) {
    const lower = char.toLowerCase();
    folded += lower.length === char.length || [...lower].length === 1 ? lower : char;
  }
  return folded;
}

/**
 * The ASCII letters that a character beyond ASCII folds to (the Kelvin sign folds to "k"). A
 * folded search of ASCII characters without these is found only among a text's ASCII characters.
 */
export const FOLDED_INTO_ASCII = 'k';

/** Makes `fold_text(text)` available to the database's SQL. */
export function registerFold(db: Db): void {
  db.function('fold_text', { deterministic: true }, (text: unknown) => (typeof text === 'string' ? foldText(text) : text));
}
