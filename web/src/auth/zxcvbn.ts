// The strength estimator with its dictionaries and keyboard graphs. This module is large (the
// dictionaries are most of it) and is only ever loaded through `estimator.ts`, on first use.
import { ZxcvbnFactory } from '@zxcvbn-ts/core';
import { adjacencyGraphs, dictionary as commonDictionary } from '@zxcvbn-ts/language-common';
import { dictionary as englishDictionary, translations } from '@zxcvbn-ts/language-en';
import type { StrengthResult } from './strength';

const factory = new ZxcvbnFactory({
  translations,
  graphs: adjacencyGraphs,
  dictionary: { ...commonDictionary, ...englishDictionary },
});

/** Estimates `password`, counting `words` (the user's own) as easy to guess. */
export function check(password: string, words: string[]): StrengthResult {
  const { score, feedback } = factory.check(password, words);
  return { score, hint: feedback.warning || feedback.suggestions[0] || null };
}
