// The sentences of the Categories & Rules page.

import { categoryLabel } from '../../app/format';
import type { CategorySummary, Rule } from './types';

const count = (n: number) => n.toLocaleString('en-US');

/** "1 transaction", "12 transactions". */
export function transactionsText(n: number): string {
  return `${count(n)} ${n === 1 ? 'transaction' : 'transactions'}`;
}

export interface RoutingFigures {
  /** Rules. */
  rules: number;
  /** Transactions the rules categorise. */
  routed: number;
  /** Transactions in every category. */
  total: number;
  /** Categories no rule routes into. */
  unruled: number;
}

export function routingFigures(
  rules: readonly Rule[],
  summaries: readonly CategorySummary[],
): RoutingFigures {
  return {
    rules: rules.length,
    routed: rules.reduce((sum, rule) => sum + rule.matchCount, 0),
    total: summaries.reduce((sum, summary) => sum + summary.transactionCount, 0),
    unruled: summaries.filter((summary) => summary.ruleCount === 0).length,
  };
}

/** "2 rules route 25 of 120 transactions automatically. 3 categories have no rule." */
export function routingLine({ rules, routed, total, unruled }: RoutingFigures): string {
  const line = `${count(rules)} ${rules === 1 ? 'rule routes' : 'rules route'} ${count(routed)} of ${count(total)} transactions automatically.`;
  if (unruled <= 0) return line;
  return `${line} ${count(unruled)} ${unruled === 1 ? 'category has' : 'categories have'} no rule.`;
}

/** How much of all transactions the rules route, as a whole percentage; 0 without transactions. */
export function routedPercent({ routed, total }: RoutingFigures): number {
  return total === 0 ? 0 : Math.round((routed / total) * 100);
}

/** What deleting a household category does to the transactions and rules that use it. */
export function deleteConsequence({
  transactionCount,
  ruleCount,
}: Pick<CategorySummary, 'transactionCount' | 'ruleCount'>): string {
  const clauses: string[] = [];
  if (transactionCount >= 1) {
    clauses.push(
      transactionCount === 1
        ? '1 transaction reverts to its Plaid category'
        : `${count(transactionCount)} transactions revert to their Plaid category`,
    );
  }
  if (ruleCount >= 1) {
    clauses.push(ruleCount === 1 ? '1 rule is deleted' : `${count(ruleCount)} rules are deleted`);
  }
  return clauses.length === 0 ? 'Nothing is using it.' : `${clauses.join(', and ')}.`;
}

/** What routing a merchant into a category will do. */
export function routingPreview(
  merchant: { label: string; transactionCount: number },
  category: string,
): string {
  const n = merchant.transactionCount;
  return `Categorizes ${count(n)} existing ${n === 1 ? 'transaction' : 'transactions'} as ${categoryLabel(category)}, and every new one from ${merchant.label}.`;
}
