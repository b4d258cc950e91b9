import { useEffect, useState } from 'react';
import { estimateStrength } from './estimator';
import type { StrengthResult } from './strength';

/**
 * The strength of `password` given the user's own `words`, or null while there is none: for an
 * empty password, and until the first estimation (which loads the dictionaries) arrives. Every
 * change starts a new estimation; a result that arrives after a newer change is dropped.
 */
export function useStrength(password: string, words: string[]): StrengthResult | null {
  const key = words.join('\n');
  const [result, setResult] = useState<StrengthResult | null>(null);

  // An empty password clears the result, so an old one never shows again for the next text.
  if (password === '' && result !== null) setResult(null);

  useEffect(() => {
    if (password === '') return;
    let current = true;
    estimateStrength(password, key === '' ? [] : key.split('\n')).then(
      (estimated) => {
        if (current) setResult(estimated);
      },
      () => {
        // Without an estimator the screen goes on without a meter.
      },
    );
    return () => {
      current = false;
    };
  }, [password, key]);

  // Until a newer result arrives, the last one stays.
  return password === '' ? null : result;
}
