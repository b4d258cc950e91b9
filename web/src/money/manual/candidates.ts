// The debts that can secure an asset: every linked card and loan, then every manual debt.

import { isDebt, type ManualAccountGroup, type PlaidItem } from '../accounts';
import { widenManualAccount } from '../accounts/types';
import type { DebtCandidate } from './types';

/**
 * The debt candidates in order, each with the asset that secures it now (a debt several assets
 * list takes the last one met).
 */
export function debtCandidates(
  items: readonly PlaidItem[],
  groups: readonly ManualAccountGroup[],
): DebtCandidate[] {
  const securedBy = new Map<string, { id: string; name: string }>();
  for (const group of groups) {
    for (const asset of group.accounts) {
      for (const debt of asset.securedDebts)
        securedBy.set(debt.id, { id: asset.id, name: asset.name });
    }
  }
  const candidates: DebtCandidate[] = [];
  for (const item of items) {
    for (const account of item.accounts) {
      if (!isDebt(account)) continue;
      candidates.push({
        id: account.id,
        name: account.name,
        institutionName: item.institutionName,
        currentCents: account.currentCents,
        interestRateBps: account.interestRateBps,
        securedBy: securedBy.get(account.id) ?? null,
      });
    }
  }
  for (const group of groups) {
    for (const manual of group.accounts) {
      const widened = widenManualAccount(manual);
      if (!isDebt(widened)) continue;
      candidates.push({
        id: widened.id,
        name: widened.name,
        institutionName: 'Manual',
        currentCents: widened.currentCents,
        interestRateBps: widened.interestRateBps,
        securedBy: securedBy.get(widened.id) ?? null,
      });
    }
  }
  return candidates;
}

/** The line under a candidate's name: its institution, and the asset another asset secures it by. */
export function candidateLine(candidate: DebtCandidate, assetId: string | null): string {
  return candidate.securedBy && candidate.securedBy.id !== assetId
    ? `${candidate.institutionName} · already secured by ${candidate.securedBy.name}`
    : candidate.institutionName;
}
