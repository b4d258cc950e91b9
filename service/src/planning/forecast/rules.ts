/** The forecast's pure rules, shared by the service and the client's sample data. */
import { byText } from '../recurring/rules.js';
import type { AccountForecast, BalancePoint } from './schemas.js';

/** The lowest balance of all accounts together over the forecast's days (first such day). */
export function lowestOfAll(accounts: readonly AccountForecast[]): BalancePoint | null {
  const sums = new Map<string, number>();
  for (const account of accounts) {
    for (const point of account.points) sums.set(point.date, (sums.get(point.date) ?? 0) + point.balanceCents);
  }
  let lowest: BalancePoint | null = null;
  for (const [date, balanceCents] of [...sums.entries()].sort((a, b) => byText(a[0], b[0]))) {
    if (lowest === null || balanceCents < lowest.balanceCents) lowest = { date, balanceCents };
  }
  return lowest;
}
