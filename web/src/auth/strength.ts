// Password rules shared by the sign-up and new-password screens: the strength meter's label and
// colour, the checklist, and when strength holds back the submit button. No React here.

export const MIN_PASSWORD_LENGTH = 10;
/** The strength score (0 to 4) a new password needs. */
export const REQUIRED_SCORE = 3;

/** An estimation of one password. */
export interface StrengthResult {
  /** 0 (very weak) to 4 (strong). */
  score: number;
  /** The estimator's warning, else its first suggestion, else null. */
  hint: string | null;
}

export type StrengthTone = 'negative' | 'warning' | 'positive';

const LABELS = ['Very weak', 'Very weak', 'Weak', 'Good', 'Strong'] as const;

/** The meter's label for `score`. */
export function strengthLabel(score: number): string {
  return LABELS[Math.min(Math.max(Math.trunc(score), 0), 4)] ?? 'Very weak';
}

/** The fill colour of the meter's bars for `score`. */
export function strengthTone(score: number): StrengthTone {
  if (score >= REQUIRED_SCORE) return 'positive';
  return score === 2 ? 'warning' : 'negative';
}

/** The hint shown under the meter: only below the required score. */
export function visibleHint(result: StrengthResult): string | null {
  return result.score < REQUIRED_SCORE ? result.hint : null;
}

export interface ChecklistRow {
  text: string;
  met: boolean;
}

/** The two rows of the password checklist. */
export function passwordChecklist(
  password: string,
  result: StrengthResult | null,
): [ChecklistRow, ChecklistRow] {
  return [
    {
      text: `At least ${String(MIN_PASSWORD_LENGTH)} characters`,
      met: password.length >= MIN_PASSWORD_LENGTH,
    },
    {
      text: 'Hard to guess — avoid names, dates, and common words',
      met: result !== null && result.score >= REQUIRED_SCORE,
    },
  ];
}

/**
 * Whether strength keeps a submit button disabled: only a result that exists and scores below
 * the required score does. While the estimator is still loading nothing is held back.
 */
export function strengthHoldsBack(result: StrengthResult | null): boolean {
  return result !== null && result.score < REQUIRED_SCORE;
}

/** The user's own words for the estimator, empty ones dropped. */
export function userWords(...words: string[]): string[] {
  return words.map((word) => word.trim()).filter((word) => word !== '');
}
