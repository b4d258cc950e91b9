import { describe, expect, it } from 'vitest';
import { renderReport, type ReportData } from '../../../src/planning/reports/pdf.js';
import { pdfText } from '../../support/pdf-text.js';

const base: ReportData = {
  householdName: 'Família Ōta 🏡',
  month: '2026-12',
  from: '2026-12-01',
  to: '2026-12-31',
  partial: false,
  inCents: 500_000,
  outCents: 123_456,
  transactionCount: 42,
  categories: [
    { category: 'FOOD_AND_DRINK', cents: 60_000 },
    { category: 'Café ☕ runs', cents: 3_456 },
  ],
  accounts: [
    { name: 'すしざんまい Card', mask: '4242', type: 'credit', balanceCents: 12_000 },
    { name: 'Checking → Savings', mask: null, type: 'depository', balanceCents: 900_000 },
  ],
  insights: { month: '2026-12', partial: false, categoryShifts: [], anomalies: [], subscriptionChanges: [], recap: [] },
  madeOn: '2027-01-02',
};

describe('the report PDF', () => {
  it('prints names in any script, arrows and emoji as typed', async () => {
    const text = (await pdfText(await renderReport(base))).join('\n');
    for (const expected of ['Família Ōta', '🏡', 'Café', '☕', 'すしざんまい Card', 'Checking → Savings', 'Total spending', '$634.56', 'December 2026']) {
      expect(text, expected).toContain(expected);
    }
  });

  it('keeps a label and its figure on one page however long the lists', async () => {
    // Enough accounts that the totals fall near a page's end for some count.
    for (const count of [18, 19, 20, 21, 22, 23, 24]) {
      const accounts = Array.from({ length: count }, (_, index) => ({ name: `Account ${String(index + 1)}`, mask: null, type: 'depository', balanceCents: 100 }));
      const categories = Array.from({ length: 12 }, (_, index) => ({ category: `Category ${String(index + 1)}`, cents: 1_000 + index }));
      const pages = await pdfText(await renderReport({ ...base, accounts, categories }));
      const page = (label: string) => pages.findIndex((content) => content.includes(label));
      expect(page('Net worth'), `${count} accounts`).toBe(page(`$${count.toFixed(2)}`));
      expect(page('Total spending')).toBe(page('$120.66'));
    }
  });
});
