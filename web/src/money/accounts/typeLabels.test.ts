import { describe, expect, it } from 'vitest';
import { codeLabel, fullLabel, normalizeCode, shortLabel, typeLabel } from './typeLabels';

describe('codeLabel', () => {
  it.each([
    ['non_taxable-brokerage account', 'Non-Taxable Brokerage'],
    ['limited_purpose checking', 'Limited Purpose Checking'],
    ['roth ira', 'Roth IRA'],
    ['ROTH_IRA', 'Roth IRA'],
    ['401k', '401(k)'],
    ['529', '529 Plan'],
    ['  cd  ', 'CD'],
    ['money__market', 'Money Market'],
    ['paypal', 'PayPal'],
    ['checking', 'Checking'],
    ['health-reimbursement_arrangement', 'Health Reimbursement Arrangement'],
  ])('%j gives %j', (code, label) => {
    expect(codeLabel(code)).toBe(label);
  });

  it('normalising replaces each run of underscores and hyphens with one space', () => {
    expect(normalizeCode('_Non__Taxable-_-Brokerage_ ')).toBe('non taxable brokerage');
  });
});

describe('type, short and full labels', () => {
  it.each([
    ['depository', 'checking', 'Cash', 'Checking', 'Cash · Checking'],
    ['credit', 'credit card', 'Credit', 'Credit Card', 'Credit · Credit Card'],
    ['investment', '401k', 'Investment', '401(k)', 'Investment · 401(k)'],
    ['brokerage', null, 'Investment', 'Investment', 'Investment'],
    ['loan', 'mortgage', 'Loan', 'Mortgage', 'Loan · Mortgage'],
    ['other', null, 'Other', 'Other', 'Other'],
    ['other', 'other', 'Other', 'Other', 'Other'],
    ['depository', '', 'Cash', 'Cash', 'Cash'],
    ['crypto_wallet', null, 'Crypto Wallet', 'Crypto Wallet', 'Crypto Wallet'],
  ])('%s / %s', (type, subtype, typeText, shortText, fullText) => {
    const account = { type, subtype };
    expect(typeLabel(type)).toBe(typeText);
    expect(shortLabel(account)).toBe(shortText);
    expect(fullLabel(account)).toBe(fullText);
  });
});
