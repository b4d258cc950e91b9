// Readable labels for Plaid's account type and subtype codes.

const CODE_LABELS: Readonly<Record<string, string>> = {
  cd: 'CD',
  hsa: 'HSA',
  ira: 'IRA',
  'roth ira': 'Roth IRA',
  '401k': '401(k)',
  '403b': '403(b)',
  '457b': '457(b)',
  '529': '529 Plan',
  sep: 'SEP IRA',
  simple: 'SIMPLE IRA',
  'home equity': 'Home Equity',
  'mutual fund': 'Mutual Fund',
  ugma: 'UGMA',
  utma: 'UTMA',
  ebt: 'EBT',
  paypal: 'PayPal',
  gic: 'GIC',
  tfsa: 'TFSA',
  rrsp: 'RRSP',
  'money market': 'Money Market',
  'cash management': 'Cash Management',
  'line of credit': 'Line of Credit',
  'credit card': 'Credit Card',
  'non taxable brokerage account': 'Non-Taxable Brokerage',
};

const TYPE_LABELS: Readonly<Record<string, string>> = {
  depository: 'Cash',
  credit: 'Credit',
  loan: 'Loan',
  investment: 'Investment',
  brokerage: 'Investment',
  other: 'Other',
};

/** Each run of "_" and "-" becomes one space; then trimmed and lower-cased. */
export function normalizeCode(code: string): string {
  return code.replace(/[_-]+/g, ' ').trim().toLowerCase();
}

/** The label of a code: from the table, else each word of the normalised code capitalised. */
export function codeLabel(code: string): string {
  const normalized = normalizeCode(code);
  return (
    CODE_LABELS[normalized] ??
    normalized.replace(
      /(^|\s)(\S)/g,
      (_, space: string, letter: string) => space + letter.toUpperCase(),
    )
  );
}

/** "Cash", "Credit", "Loan", "Investment", "Other", or the code's label of another type. */
export function typeLabel(type: string): string {
  return TYPE_LABELS[normalizeCode(type)] ?? codeLabel(type);
}

interface Typed {
  type: string;
  subtype: string | null;
}

/** The line under an account's name: the subtype's label, else the type's. */
export function shortLabel(account: Typed): string {
  const { subtype } = account;
  return subtype !== null && normalizeCode(subtype) !== ''
    ? codeLabel(subtype)
    : typeLabel(account.type);
}

/** The "Type" detail: "Cash · Checking", or the type label alone when both say the same. */
export function fullLabel(account: Typed): string {
  const type = typeLabel(account.type);
  const short = shortLabel(account);
  return type === short ? type : `${type} · ${short}`;
}
