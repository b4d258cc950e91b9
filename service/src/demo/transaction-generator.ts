import { createHash } from 'node:crypto';
import { addDays, dayOfMonth, eachDay, lastDayOfMonth } from '../platform/days.js';

/**
 * Plausible bank activity for the accounts the local service stands in for. Everything is
 * derived from a seed: the same account seed and day always give the same transactions with the
 * same ids, so a day can be generated again (a full resync) and keep what the user attached to
 * its transactions.
 */

/** What the generator needs to know about an account. */
export interface AccountProfile {
  type: string;
  subtype: string | null;
  /** Balance (amount owed for debts); scales interest and payments. */
  currentCents: number | null;
  interestRateBps: number | null;
}

export interface GeneratedTransaction {
  /** Stable id: the same for the same seed, day and slot. */
  externalId: string;
  date: string;
  authorizedDate: string | null;
  /** Negative is money out of the account. */
  amountCents: number;
  name: string;
  merchantName: string | null;
  merchantKey: string | null;
  website: string | null;
  paymentChannel: 'online' | 'in store' | 'other';
  /** Plaid's primary and detailed codes; null when the bank could not tell. */
  category: string | null;
  categoryDetailed: string | null;
  pending: boolean;
}

/** Card and debit purchases of the last this many days (today included) are still pending. */
export const PENDING_DAYS = 3;

export type ActivityKind = 'checking' | 'savings' | 'cd' | 'credit' | 'loan' | 'investment' | 'none';

/** Which pattern of activity an account gets. */
export function activityKind(profile: Pick<AccountProfile, 'type' | 'subtype'>): ActivityKind {
  const subtype = (profile.subtype ?? '').toLowerCase();
  switch (profile.type) {
    case 'depository':
      if (subtype === 'cd') return 'cd';
      if (['savings', 'money market', 'hsa', 'cash management'].includes(subtype)) return 'savings';
      return 'checking';
    case 'credit':
      return 'credit';
    case 'loan':
      return 'loan';
    case 'investment':
    case 'brokerage':
      return 'investment';
    default:
      return 'none';
  }
}

/** A source of numbers in [0, 1). */
export type Random = () => number;

/** A small fast generator (mulberry32) seeded by a 32-bit FNV-1a hash of the text. */
export function seededRandom(seed: string): Random {
  let state = 0x811c9dc5;
  for (let i = 0; i < seed.length; i++) {
    state ^= seed.charCodeAt(i);
    state = Math.imul(state, 0x01000193);
  }
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function between(random: Random, min: number, max: number): number {
  return min + Math.floor(random() * (max - min + 1));
}

function pick<T>(random: Random, items: readonly T[]): T {
  return items[Math.floor(random() * items.length)]!;
}

/**
 * Rules match merchants by this key: the name lower-cased, each run of anything but letters and
 * digits replaced by "-", without "-" at either end ("Trader Joe's" gives "trader-joe-s"). Null
 * when nothing is left.
 */
export function merchantKeyOf(merchantName: string): string | null {
  const key = merchantName
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, '-')
    .replace(/^-+|-+$/g, '');
  return key === '' ? null : key;
}

interface Merchant {
  merchant: string;
  /** How the bank writes it on the statement. */
  descriptor: string;
  detailed: string;
  website?: string;
  online?: boolean;
  min: number;
  max: number;
}

const primaryOf = (detailed: string): string => {
  for (const primary of PRIMARY_CATEGORIES) if (detailed.startsWith(`${primary}_`)) return primary;
  throw new Error(`No primary category for ${detailed}`);
};

const PRIMARY_CATEGORIES = [
  'INCOME',
  'TRANSFER_IN',
  'TRANSFER_OUT',
  'LOAN_PAYMENTS',
  'BANK_FEES',
  'ENTERTAINMENT',
  'FOOD_AND_DRINK',
  'GENERAL_MERCHANDISE',
  'HOME_IMPROVEMENT',
  'MEDICAL',
  'PERSONAL_CARE',
  'GENERAL_SERVICES',
  'TRANSPORTATION',
  'TRAVEL',
  'RENT_AND_UTILITIES',
] as const;

const GROCERIES: readonly Merchant[] = [
  { merchant: 'Whole Foods Market', descriptor: 'WHOLEFDS MKT', detailed: 'FOOD_AND_DRINK_GROCERIES', website: 'wholefoodsmarket.com', min: 3200, max: 16500 },
  { merchant: "Trader Joe's", descriptor: 'TRADER JOE S', detailed: 'FOOD_AND_DRINK_GROCERIES', website: 'traderjoes.com', min: 2800, max: 11000 },
  { merchant: 'Safeway', descriptor: 'SAFEWAY STORE', detailed: 'FOOD_AND_DRINK_GROCERIES', website: 'safeway.com', min: 2500, max: 14000 },
  { merchant: 'Kroger', descriptor: 'KROGER', detailed: 'FOOD_AND_DRINK_GROCERIES', website: 'kroger.com', min: 2200, max: 12500 },
];

const DINING: readonly Merchant[] = [
  { merchant: 'Chipotle', descriptor: 'CHIPOTLE ONLINE', detailed: 'FOOD_AND_DRINK_FAST_FOOD', website: 'chipotle.com', min: 1100, max: 2900 },
  { merchant: 'Sweetgreen', descriptor: 'SWEETGREEN', detailed: 'FOOD_AND_DRINK_RESTAURANT', website: 'sweetgreen.com', min: 1300, max: 2600 },
  { merchant: 'Shake Shack', descriptor: 'SHAKE SHACK', detailed: 'FOOD_AND_DRINK_FAST_FOOD', website: 'shakeshack.com', min: 1400, max: 3800 },
  { merchant: 'Panera Bread', descriptor: 'PANERA BREAD', detailed: 'FOOD_AND_DRINK_RESTAURANT', website: 'panerabread.com', min: 1000, max: 2400 },
  { merchant: "Luigi's Trattoria", descriptor: 'LUIGIS TRATTORIA', detailed: 'FOOD_AND_DRINK_RESTAURANT', min: 3800, max: 11500 },
  { merchant: 'DoorDash', descriptor: 'DOORDASH', detailed: 'FOOD_AND_DRINK_RESTAURANT', website: 'doordash.com', online: true, min: 2200, max: 5600 },
];

const COFFEE: readonly Merchant[] = [
  { merchant: 'Starbucks', descriptor: 'STARBUCKS STORE', detailed: 'FOOD_AND_DRINK_COFFEE', website: 'starbucks.com', min: 425, max: 895 },
  { merchant: 'Blue Bottle Coffee', descriptor: 'BLUE BOTTLE COFFEE', detailed: 'FOOD_AND_DRINK_COFFEE', website: 'bluebottlecoffee.com', min: 450, max: 1150 },
];

const SHOPPING: readonly Merchant[] = [
  { merchant: 'Amazon', descriptor: 'AMAZON MKTPL', detailed: 'GENERAL_MERCHANDISE_ONLINE_MARKETPLACES', website: 'amazon.com', online: true, min: 899, max: 12999 },
  { merchant: 'Target', descriptor: 'TARGET', detailed: 'GENERAL_MERCHANDISE_SUPERSTORES', website: 'target.com', min: 1500, max: 9800 },
  { merchant: 'Costco', descriptor: 'COSTCO WHSE', detailed: 'GENERAL_MERCHANDISE_SUPERSTORES', website: 'costco.com', min: 4500, max: 24000 },
  { merchant: 'The Home Depot', descriptor: 'THE HOME DEPOT', detailed: 'HOME_IMPROVEMENT_HARDWARE', website: 'homedepot.com', min: 1200, max: 18500 },
  { merchant: 'CVS Pharmacy', descriptor: 'CVS/PHARMACY', detailed: 'MEDICAL_PHARMACIES_AND_SUPPLEMENTS', website: 'cvs.com', min: 600, max: 4800 },
];

const TRANSPORT: readonly Merchant[] = [
  { merchant: 'Shell', descriptor: 'SHELL OIL', detailed: 'TRANSPORTATION_GAS', website: 'shell.com', min: 3200, max: 6800 },
  { merchant: 'Chevron', descriptor: 'CHEVRON', detailed: 'TRANSPORTATION_GAS', website: 'chevron.com', min: 3000, max: 7200 },
  { merchant: 'Uber', descriptor: 'UBER TRIP', detailed: 'TRANSPORTATION_TAXIS_AND_RIDE_SHARES', website: 'uber.com', online: true, min: 900, max: 4200 },
  { merchant: 'Lyft', descriptor: 'LYFT RIDE', detailed: 'TRANSPORTATION_TAXIS_AND_RIDE_SHARES', website: 'lyft.com', online: true, min: 850, max: 3900 },
];

const TRAVEL: readonly Merchant[] = [
  { merchant: 'Delta Air Lines', descriptor: 'DELTA AIR', detailed: 'TRAVEL_FLIGHTS', website: 'delta.com', online: true, min: 18900, max: 56000 },
  { merchant: 'Marriott', descriptor: 'MARRIOTT HOTELS', detailed: 'TRAVEL_LODGING', website: 'marriott.com', min: 16500, max: 48000 },
];

/** The monthly pet-food delivery on credit cards. */
const PET_AUTOSHIP: Merchant & { day: number } = {
  merchant: 'Chewy',
  descriptor: 'CHEWY.COM AUTOSHIP',
  detailed: 'GENERAL_MERCHANDISE_PET_SUPPLIES',
  website: 'chewy.com',
  online: true,
  min: 3800,
  max: 8900,
  day: 9,
};

function venmo(slot: string, amountCents: number, name: string): Draft {
  return { slot, amountCents, name, merchantName: 'Venmo', detailed: null, website: 'venmo.com', channel: 'other' };
}

/** Chance per day, and where, of everyday spending. */
interface SpendingPattern {
  merchants: readonly Merchant[];
  chance: number;
}

const CHECKING_SPENDING: readonly SpendingPattern[] = [
  { merchants: GROCERIES, chance: 0.3 },
  { merchants: DINING, chance: 0.3 },
  { merchants: COFFEE, chance: 0.25 },
  { merchants: TRANSPORT, chance: 0.12 },
  { merchants: SHOPPING, chance: 0.1 },
];

const CARD_SPENDING: readonly SpendingPattern[] = [
  { merchants: DINING, chance: 0.35 },
  { merchants: SHOPPING, chance: 0.3 },
  { merchants: GROCERIES, chance: 0.15 },
  { merchants: COFFEE, chance: 0.2 },
  { merchants: TRANSPORT, chance: 0.15 },
  { merchants: TRAVEL, chance: 0.02 },
];

/** Monthly bills of a checking account: day of the month, payee and amount range. */
interface Bill {
  slot: string;
  day: number;
  merchant: string;
  descriptor: string;
  detailed: string;
  website?: string;
  min: number;
  max: number;
}

const CHECKING_BILLS: readonly Bill[] = [
  { slot: 'gym', day: 3, merchant: 'Crunch Fitness', descriptor: 'CRUNCH FITNESS MEMBERSHIP', detailed: 'PERSONAL_CARE_GYMS_AND_FITNESS_CENTERS', website: 'crunch.com', min: 2999, max: 2999 },
  { slot: 'streaming', day: 5, merchant: 'Netflix', descriptor: 'NETFLIX.COM', detailed: 'ENTERTAINMENT_TV_AND_MOVIES', website: 'netflix.com', min: 1549, max: 1549 },
  { slot: 'power', day: 8, merchant: 'City Power & Light', descriptor: 'CITY POWER LIGHT AUTOPAY', detailed: 'RENT_AND_UTILITIES_GAS_AND_ELECTRICITY', min: 6200, max: 14800 },
  { slot: 'internet', day: 12, merchant: 'Comcast Xfinity', descriptor: 'COMCAST XFINITY', detailed: 'RENT_AND_UTILITIES_INTERNET_AND_CABLE', website: 'xfinity.com', min: 7999, max: 7999 },
  { slot: 'music', day: 17, merchant: 'Spotify', descriptor: 'SPOTIFY USA', detailed: 'ENTERTAINMENT_MUSIC_AND_AUDIO', website: 'spotify.com', min: 1199, max: 1199 },
  { slot: 'phone', day: 20, merchant: 'Verizon Wireless', descriptor: 'VERIZON WIRELESS PAYMENT', detailed: 'RENT_AND_UTILITIES_TELEPHONE', website: 'verizon.com', min: 8500, max: 9400 },
  { slot: 'water', day: 24, merchant: 'Springfield Water', descriptor: 'SPRINGFIELD WATER UTIL', detailed: 'RENT_AND_UTILITIES_WATER', min: 3400, max: 6100 },
];

const LOAN_TERM_MONTHS: Record<string, number> = { mortgage: 300, 'home equity': 180, auto: 60, student: 120 };
const LOAN_PAYMENT_DAY: Record<string, number> = { mortgage: 1, 'home equity': 1, auto: 10, student: 15 };
const LOAN_PAYMENT_CATEGORY: Record<string, string> = {
  mortgage: 'LOAN_PAYMENTS_MORTGAGE_PAYMENT',
  'home equity': 'LOAN_PAYMENTS_MORTGAGE_PAYMENT',
  auto: 'LOAN_PAYMENTS_CAR_PAYMENT',
  student: 'LOAN_PAYMENTS_STUDENT_LOAN_PAYMENT',
};

/** Amounts that stay the same for an account from month to month. */
interface AccountTraits {
  paycheckCents: number;
  rentCents: number;
  savingsTransferCents: number;
  cardPaymentDay: number;
  contributionCents: number;
  employer: { name: string; descriptor: string };
  landlord: { name: string; descriptor: string };
}

const EMPLOYERS = [
  { name: 'Northwind Traders', descriptor: 'NORTHWIND TRADERS PAYROLL' },
  { name: 'Contoso Health', descriptor: 'CONTOSO HEALTH DIR DEP' },
  { name: 'Globex Corporation', descriptor: 'GLOBEX CORP PAYROLL PPD' },
];
const LANDLORDS = [
  { name: 'Castlerock Property Management', descriptor: 'CASTLEROCK PROPERTY MGMT' },
  { name: 'Oak Terrace Apartments', descriptor: 'OAK TERRACE APTS RENT' },
];

/** Accounts whose seed starts with this belong to the demo household: one family, one employer, one landlord. */
export const DEMO_SEED_PREFIX = 'demo/';
const DEMO_EMPLOYER = { name: 'Acme Corp Payroll', descriptor: 'ACME CORP PAYROLL PPD' };
const DEMO_LANDLORD = { name: 'Maple Street Property Mgmt', descriptor: 'MAPLE STREET PROPERTY MGMT' };

function traitsOf(seed: string): AccountTraits {
  const random = seededRandom(`${seed}|traits`);
  const scale = 0.75 + random() * 0.6;
  const employer = pick(random, EMPLOYERS);
  const landlord = pick(random, LANDLORDS);
  const demo = seed.startsWith(DEMO_SEED_PREFIX);
  return {
    paycheckCents: Math.round((285_000 * scale) / 100) * 100 + between(random, 0, 99),
    rentCents: Math.round((195_000 * scale) / 2500) * 2500,
    savingsTransferCents: Math.round((40_000 * scale) / 5000) * 5000,
    cardPaymentDay: between(random, 18, 25),
    contributionCents: Math.round((50_000 * scale) / 1000) * 1000,
    employer: demo ? DEMO_EMPLOYER : employer,
    landlord: demo ? DEMO_LANDLORD : landlord,
  };
}

/** The monthly payment of an amortised loan. */
function monthlyPayment(balanceCents: number, rateBps: number, months: number): number {
  const rate = rateBps / 10_000 / 12;
  if (rate === 0) return Math.round(balanceCents / months);
  return Math.round((balanceCents * rate) / (1 - (1 + rate) ** -months));
}

/** The day of a monthly event in the month of `day`, clamped to the month's length. */
function isMonthlyDay(day: string, wanted: number): boolean {
  return dayOfMonth(day) === Math.min(wanted, lastDayOfMonth(day));
}

function transactionId(seed: string, date: string, slot: string): string {
  return createHash('sha256').update(`${seed}|${date}|${slot}`).digest('base64url').slice(0, 32);
}

interface Draft {
  slot: string;
  amountCents: number;
  name: string;
  merchantName: string | null;
  /** Plaid's detailed code; null for activity the bank does not categorise. */
  detailed: string | null;
  website?: string | null;
  channel?: GeneratedTransaction['paymentChannel'];
  /** Card-style purchases: authorised a day earlier, pending in the last days. */
  purchase?: boolean;
}

function purchase(random: Random, slot: string, merchant: Merchant): Draft {
  const store = between(random, 100, 9999);
  return {
    slot,
    amountCents: -between(random, merchant.min, merchant.max),
    name: merchant.online ? merchant.descriptor : `${merchant.descriptor} #${store}`,
    merchantName: merchant.merchant,
    detailed: merchant.detailed,
    website: merchant.website ?? null,
    channel: merchant.online ? 'online' : 'in store',
    purchase: true,
  };
}

function everydaySpending(random: Random, patterns: readonly SpendingPattern[], slotPrefix = ''): Draft[] {
  const drafts: Draft[] = [];
  patterns.forEach((pattern, index) => {
    if (random() < pattern.chance) drafts.push(purchase(random, `${slotPrefix}spend-${index}`, pick(random, pattern.merchants)));
  });
  return drafts;
}

function draftsForDay(profile: AccountProfile, kind: ActivityKind, traits: AccountTraits, day: string, random: Random): Draft[] {
  const drafts: Draft[] = [];
  const rateBps = profile.interestRateBps;
  switch (kind) {
    case 'checking': {
      if (isMonthlyDay(day, 1) || isMonthlyDay(day, 15)) {
        drafts.push({
          slot: 'paycheck',
          amountCents: traits.paycheckCents,
          name: traits.employer.descriptor,
          merchantName: traits.employer.name,
          detailed: 'INCOME_WAGES',
          channel: 'other',
        });
      }
      if (isMonthlyDay(day, 1)) {
        drafts.push({
          slot: 'rent',
          amountCents: -traits.rentCents,
          name: traits.landlord.descriptor,
          merchantName: traits.landlord.name,
          detailed: 'RENT_AND_UTILITIES_RENT',
          channel: 'other',
        });
      }
      for (const bill of CHECKING_BILLS) {
        if (!isMonthlyDay(day, bill.day)) continue;
        drafts.push({
          slot: bill.slot,
          amountCents: -between(random, bill.min, bill.max),
          name: bill.descriptor,
          merchantName: bill.merchant,
          detailed: bill.detailed,
          website: bill.website ?? null,
          channel: 'online',
        });
      }
      if (isMonthlyDay(day, 16)) {
        drafts.push({
          slot: 'to-savings',
          amountCents: -traits.savingsTransferCents,
          name: 'Online Transfer to Savings',
          merchantName: null,
          detailed: 'TRANSFER_OUT_ACCOUNT_TRANSFER',
          channel: 'other',
        });
      }
      if (isMonthlyDay(day, traits.cardPaymentDay)) {
        drafts.push({
          slot: 'card-payment',
          amountCents: -between(random, 35_000, 110_000),
          name: 'CREDIT CARD AUTOPAY',
          merchantName: null,
          detailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT',
          channel: 'other',
        });
      }
      // Paying friends back and being paid back: the bank gives these no category.
      if (isMonthlyDay(day, 11)) drafts.push(venmo('venmo-out', -between(random, 1500, 6500), 'VENMO PAYMENT'));
      if (isMonthlyDay(day, 26)) drafts.push(venmo('venmo-in', between(random, 1000, 4500), 'VENMO CASHOUT'));
      drafts.push(...everydaySpending(random, CHECKING_SPENDING));
      break;
    }
    case 'savings':
    case 'cd': {
      if (kind === 'savings' && isMonthlyDay(day, 16)) {
        drafts.push({
          slot: 'from-checking',
          amountCents: traits.savingsTransferCents,
          name: 'Online Transfer from Checking',
          merchantName: null,
          detailed: 'TRANSFER_IN_ACCOUNT_TRANSFER',
          channel: 'other',
        });
      }
      if (isMonthlyDay(day, 31)) {
        const yieldBps = rateBps ?? (kind === 'cd' ? 475 : 410);
        drafts.push({
          slot: 'interest',
          amountCents: Math.max(1, Math.round(((profile.currentCents ?? 100_000) * yieldBps) / 10_000 / 12)),
          name: 'Interest Paid',
          merchantName: null,
          detailed: 'INCOME_INTEREST_EARNED',
          channel: 'other',
        });
      }
      break;
    }
    case 'credit': {
      drafts.push(...everydaySpending(random, CARD_SPENDING));
      if (isMonthlyDay(day, PET_AUTOSHIP.day)) {
        drafts.push(purchase(random, 'pet-autoship', PET_AUTOSHIP));
      }
      if (isMonthlyDay(day, traits.cardPaymentDay)) {
        drafts.push({
          slot: 'payment',
          amountCents: between(random, 35_000, 110_000),
          name: 'PAYMENT - THANK YOU',
          merchantName: null,
          detailed: 'LOAN_PAYMENTS_CREDIT_CARD_PAYMENT',
          channel: 'other',
        });
      }
      break;
    }
    case 'loan': {
      const subtype = (profile.subtype ?? '').toLowerCase();
      const balance = profile.currentCents ?? 1_000_000;
      const rate = rateBps ?? 650;
      const paymentDay = LOAN_PAYMENT_DAY[subtype] ?? 10;
      if (isMonthlyDay(day, paymentDay)) {
        drafts.push({
          slot: 'payment',
          amountCents: monthlyPayment(balance, rate, LOAN_TERM_MONTHS[subtype] ?? 60),
          name: 'PAYMENT RECEIVED',
          merchantName: null,
          detailed: LOAN_PAYMENT_CATEGORY[subtype] ?? 'LOAN_PAYMENTS_PERSONAL_LOAN_PAYMENT',
          channel: 'other',
        });
      }
      if (isMonthlyDay(day, 31) && balance > 0) {
        drafts.push({
          slot: 'interest',
          amountCents: -Math.max(1, Math.round((balance * rate) / 10_000 / 12)),
          name: 'INTEREST CHARGED',
          merchantName: null,
          detailed: 'BANK_FEES_INTEREST_CHARGE',
          channel: 'other',
        });
      }
      break;
    }
    case 'investment': {
      if (isMonthlyDay(day, 1) || isMonthlyDay(day, 15)) {
        drafts.push({
          slot: 'contribution',
          amountCents: traits.contributionCents,
          name: (profile.subtype ?? '').toLowerCase() === '401k' ? 'EMPLOYEE CONTRIBUTION 401K' : 'ACH DEPOSIT CONTRIBUTION',
          merchantName: null,
          detailed: 'TRANSFER_IN_INVESTMENT_AND_RETIREMENT_FUNDS',
          channel: 'other',
        });
      }
      if (isMonthlyDay(day, 27)) {
        const fund = pick(random, ['VTI', 'VXUS', 'BND', 'SCHD']);
        drafts.push({
          slot: 'dividend',
          amountCents: Math.max(100, Math.round(((profile.currentCents ?? 500_000) * between(random, 8, 20)) / 10_000)),
          name: `DIVIDEND ${fund}`,
          merchantName: null,
          detailed: 'INCOME_DIVIDENDS',
          channel: 'other',
        });
      }
      break;
    }
    case 'none':
      break;
  }
  return drafts;
}

function finish(seed: string, day: string, today: string, draft: Draft, random: Random): GeneratedTransaction {
  const pending = draft.purchase === true && day > addDays(today, -PENDING_DAYS);
  const authorizedDate = draft.purchase ? (pending || random() < 0.6 ? day : addDays(day, -1)) : null;
  return {
    externalId: transactionId(seed, day, draft.slot),
    date: day,
    authorizedDate,
    amountCents: draft.amountCents,
    name: draft.name,
    merchantName: draft.merchantName,
    merchantKey: draft.merchantName ? merchantKeyOf(draft.merchantName) : null,
    website: draft.website ?? null,
    paymentChannel: draft.channel ?? 'other',
    category: draft.detailed === null ? null : primaryOf(draft.detailed),
    categoryDetailed: draft.detailed,
    pending,
  };
}

export interface GenerateOptions {
  /** The account's seed; its transactions' ids derive from it. */
  seed: string;
  /** First and last day to generate, both included. */
  from: string;
  to: string;
  /** The current day: purchases of the last PENDING_DAYS days up to it are pending. */
  today: string;
}

/**
 * The account's transactions from `from` to `to`, oldest first. Each day's activity depends
 * only on the seed and the day (and `today` for the pending flag).
 */
export function generateTransactions(profile: AccountProfile, options: GenerateOptions): GeneratedTransaction[] {
  const kind = activityKind(profile);
  if (kind === 'none') return [];
  const traits = traitsOf(options.seed);
  const out: GeneratedTransaction[] = [];
  for (const day of eachDay(options.from, options.to)) {
    const random = seededRandom(`${options.seed}|${day}`);
    for (const draft of draftsForDay(profile, kind, traits, day, random)) {
      out.push(finish(options.seed, day, options.today, draft, random));
    }
  }
  return out;
}

/**
 * A few more purchases on `day` for an account people spend from (checking and credit cards;
 * none for the others): what a sync finds when it runs again on a day already synced.
 * `salt` tells the bursts of one day apart.
 */
export function generatePurchases(profile: AccountProfile, options: { seed: string; day: string; today: string; salt: string }): GeneratedTransaction[] {
  const kind = activityKind(profile);
  if (kind !== 'checking' && kind !== 'credit') return [];
  const random = seededRandom(`${options.seed}|${options.day}|${options.salt}`);
  const patterns = kind === 'checking' ? CHECKING_SPENDING : CARD_SPENDING;
  const count = between(random, 1, 3);
  const out: GeneratedTransaction[] = [];
  for (let i = 0; i < count; i++) {
    const pattern = patterns[Math.min(patterns.length - 1, Math.floor(random() * 4))]!;
    const draft = purchase(random, `extra-${options.salt}-${i}`, pick(random, pattern.merchants));
    out.push(finish(options.seed, options.day, options.today, draft, random));
  }
  return out;
}
