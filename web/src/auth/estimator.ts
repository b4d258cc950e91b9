// Loads the strength estimator on first use (a separate chunk, never part of start-up) and shares
// the one instance with every later estimation.
import { userWords, type StrengthResult } from './strength';

type Estimator = typeof import('./zxcvbn');

let loading: Promise<Estimator> | null = null;

function loadEstimator(): Promise<Estimator> {
  loading ??= import('./zxcvbn').catch((failure: unknown) => {
    // A failed load (e.g. a chunk that could not be fetched) is tried again next time.
    loading = null;
    throw failure;
  });
  return loading;
}

/** The strength of `password`, with `words` (the user's own; empty ones are dropped). */
export async function estimateStrength(password: string, words: string[]): Promise<StrengthResult> {
  const { check } = await loadEstimator();
  return check(password, userWords(...words));
}
