// The category index: which categories a search keeps, how they are grouped and ordered, which
// one is selected, and the rules shown for one category.

import { categoryLabel } from '../../app/format';
import type { CategorySummary, Rule } from './types';

const collator = new Intl.Collator('en-US');

/** Orders categories by their label. */
export function byLabel(a: CategorySummary, b: CategorySummary): number {
  return collator.compare(categoryLabel(a.name), categoryLabel(b.name));
}

/**
 * The categories a search keeps: those whose label contains the text, and those a rule routes a
 * matching merchant into. Case does not matter; a blank search keeps all.
 */
export function filterCategories(
  summaries: readonly CategorySummary[],
  rules: readonly Rule[],
  search: string,
): CategorySummary[] {
  const text = search.trim().toLowerCase();
  if (text === '') return [...summaries];
  const viaMerchant = new Set(
    rules.filter((rule) => rule.label.toLowerCase().includes(text)).map((rule) => rule.category),
  );
  return summaries.filter(
    (summary) =>
      categoryLabel(summary.name).toLowerCase().includes(text) || viaMerchant.has(summary.name),
  );
}

export interface CategoryGroup {
  /** "Yours" or "From Plaid". */
  title: string;
  categories: CategorySummary[];
}

/** The household's own categories, then Plaid's, each by label; empty groups are left out. */
export function groupCategories(summaries: readonly CategorySummary[]): CategoryGroup[] {
  const groups: CategoryGroup[] = [
    { title: 'Yours', categories: summaries.filter((s) => s.custom).sort(byLabel) },
    { title: 'From Plaid', categories: summaries.filter((s) => !s.custom).sort(byLabel) },
  ];
  return groups.filter((group) => group.categories.length > 0);
}

/**
 * The category the panel shows: the chosen one while it exists, else the first of the household's
 * own categories, else the first from Plaid, else none.
 */
export function selectedCategory(
  summaries: readonly CategorySummary[],
  chosen: string | null,
): CategorySummary | null {
  const current = chosen === null ? undefined : summaries.find((s) => s.name === chosen);
  if (current) return current;
  return groupCategories(summaries)[0]?.categories[0] ?? null;
}

/** The rules routing into `category`, the busiest first, then by merchant. */
export function rulesInto(rules: readonly Rule[], category: string): Rule[] {
  return rules
    .filter((rule) => rule.category === category)
    .sort((a, b) => b.matchCount - a.matchCount || collator.compare(a.label, b.label));
}

/** Where a rule can be moved: its own category first, then every other one, each once. */
export function moveTargets(
  rule: Rule,
  summaries: readonly CategorySummary[],
): { value: string; label: string }[] {
  const others = [...summaries]
    .sort(byLabel)
    .map((summary) => summary.name)
    .filter((name) => name !== rule.category);
  return [rule.category, ...new Set(others)].map((name) => ({
    value: name,
    label: categoryLabel(name),
  }));
}
