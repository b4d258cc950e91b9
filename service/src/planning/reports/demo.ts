/**
 * The sample report the onboarding tour previews: the tour's sample household (three accounts,
 * fifteen transactions this month) and its fixed insights, for the month of `today`.
 */
import { addDays } from '../../platform/days.js';
import type { ReportData } from './pdf.js';

export function demoReport(today: string): ReportData {
  const month = today.slice(0, 7);
  const dayBefore = (days: number) => addDays(today, -days);
  return {
    householdName: 'Sample household',
    month,
    from: `${month}-01`,
    to: today,
    partial: true,
    inCents: 640_000,
    outCents: 219_087,
    transactionCount: 15,
    categories: [
      { category: 'Housing', cents: 180_000 },
      { category: 'Groceries', cents: 14_635 },
      { category: 'Utilities', cents: 9_640 },
      { category: 'Transport', cents: 4_890 },
      { category: 'Dining', cents: 3_725 },
      { category: 'Shopping', cents: 3_499 },
      { category: 'Subscriptions', cents: 2_698 },
    ],
    accounts: [
      { name: 'Everyday Checking', mask: '4821', type: 'depository', balanceCents: 482_350 },
      { name: 'High-Yield Savings', mask: '7710', type: 'depository', balanceCents: 1_250_000 },
      { name: 'Platinum Card', mask: '0005', type: 'credit', balanceCents: 68_420 },
    ],
    insights: {
      month,
      partial: true,
      categoryShifts: [
        { category: 'Dining', currentCents: 3_725, baselineCents: 2_150, deltaCents: 1_575 },
        { category: 'Groceries', currentCents: 14_635, baselineCents: 16_800, deltaCents: -2_165 },
      ],
      anomalies: [
        {
          kind: 'large-transaction',
          transactionId: `demo-whole-foods-market-${dayBefore(2)}`,
          merchant: 'Whole Foods',
          category: 'Groceries',
          amountCents: -8_420,
          typicalCents: -5_900,
        },
        {
          kind: 'new-merchant',
          transactionId: `demo-drip-coffee-roasters-${dayBefore(16)}`,
          merchant: 'Drip Coffee Roasters',
          category: 'Dining',
          amountCents: -540,
        },
      ],
      subscriptionChanges: [
        { kind: 'price-change', streamId: 'demo-netflix', label: 'Netflix', direction: 'OUTFLOW', oldCents: 1_499, newCents: 1_599 },
        { kind: 'new-stream', streamId: 'demo-spotify', label: 'Spotify', direction: 'OUTFLOW', amountCents: 1_099 },
      ],
      recap: [
        { kind: 'budgets-kept', kept: 3, total: 4 },
        { kind: 'savings-rate', rate: 0.66, netCents: 420_913, inCents: 640_000 },
        { kind: 'net-worth', changeCents: 72_730 },
      ],
    },
    madeOn: today,
  };
}
