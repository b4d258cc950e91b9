// The debts routes' request bodies and answer, each defined once: the service checks and
// serialises with these schemas, and both the service and the client take their types from them.

import type { FromSchema } from 'json-schema-to-ts';

/** Highest extra amount a month: one million dollars. */
export const MAX_EXTRA_CENTS = 100_000_000;
/**
 * Highest rate: 1000.00%. The payoff plan runs up to 600 months; with a minimum that does not
 * cover the interest the balance grows by (1 + rate/12) a month, and at 2500% a year the largest
 * balance reaches Infinity within that time. 1000% stays finite with a wide margin.
 */
export const MAX_RATE_BPS = 100_000;
/** Highest amount of a payment or a loan: ten billion dollars. */
const MAX_AMOUNT_CENTS = 1_000_000_000_000;

export const debtParams = {
  type: 'object',
  required: ['accountId'],
  properties: { accountId: { type: 'string', maxLength: 100 } },
} as const;

const debtKind = { type: 'string', enum: ['CREDIT', 'MORTGAGE', 'STUDENT', 'AUTO', 'LOAN'] } as const;
const strategy = { type: 'string', enum: ['AVALANCHE', 'SNOWBALL', 'CUSTOM'] } as const;
export type DebtKind = FromSchema<typeof debtKind>;
export type Strategy = FromSchema<typeof strategy>;

const nullableCents = { type: ['integer', 'null'], minimum: 0, maximum: MAX_AMOUNT_CENTS } as const;
const nullableDay = { type: ['string', 'null'], maxLength: 10 } as const;

/** The liability details of a debt; every field is sent, null for "not known". */
export const liabilityBody = {
  type: 'object',
  additionalProperties: false,
  required: ['kind', 'interestRateBps', 'minimumPaymentCents', 'nextDueDate', 'originationPrincipalCents', 'expectedPayoffDate'],
  properties: {
    kind: debtKind,
    interestRateBps: { type: ['integer', 'null'], minimum: 0, maximum: MAX_RATE_BPS },
    minimumPaymentCents: nullableCents,
    nextDueDate: nullableDay,
    originationPrincipalCents: nullableCents,
    expectedPayoffDate: nullableDay,
  },
} as const;

/** The liability details a user may edit. */
export type LiabilityFields = FromSchema<typeof liabilityBody>;

const accountIds = { type: 'array', maxItems: 1000, items: { type: 'string', maxLength: 100 } } as const;

export const planBody = {
  type: 'object',
  additionalProperties: false,
  required: ['strategy', 'extraCents', 'order', 'minimumOnly'],
  properties: {
    strategy,
    extraCents: { type: 'integer', minimum: 0, maximum: MAX_EXTRA_CENTS },
    order: accountIds,
    minimumOnly: accountIds,
  },
} as const;

export type PlanSettings = FromSchema<typeof planBody>;

const nullableInteger = { type: ['integer', 'null'] } as const;
const nullableText = { type: ['string', 'null'] } as const;

const aprSlice = {
  type: 'object',
  additionalProperties: false,
  required: ['type', 'aprBps', 'balanceSubjectToAprCents'],
  properties: {
    /** Such as "purchase_apr", "balance_transfer_apr", "cash_apr". */
    type: { type: 'string' },
    aprBps: { type: 'integer' },
    balanceSubjectToAprCents: nullableInteger,
  },
} as const;

const debt = {
  type: 'object',
  additionalProperties: false,
  required: [
    'accountId', 'name', 'mask', 'subtype', 'origin', 'kind', 'editable', 'balanceCents', 'aprs', 'interestRateBps',
    'minimumPaymentCents', 'nextDueDate', 'isOverdue', 'lastPaymentCents', 'lastPaymentDate', 'originationPrincipalCents',
    'expectedPayoffDate', 'payoffPosition', 'minimumOnly', 'effectiveAprBps', 'paydownPercent', 'annualInterestCents',
  ],
  properties: {
    accountId: { type: 'string' },
    name: { type: 'string' },
    mask: nullableText,
    subtype: nullableText,
    origin: { type: 'string', enum: ['PLAID', 'MANUAL'] },
    kind: debtKind,
    /** Whether this member may change the liability details here (linked debts; not for viewers). */
    editable: { type: 'boolean' },
    balanceCents: { type: 'integer' },
    aprs: { type: 'array', items: aprSlice },
    interestRateBps: nullableInteger,
    minimumPaymentCents: nullableInteger,
    nextDueDate: nullableText,
    isOverdue: { type: ['boolean', 'null'] },
    lastPaymentCents: nullableInteger,
    lastPaymentDate: nullableText,
    originationPrincipalCents: nullableInteger,
    expectedPayoffDate: nullableText,
    payoffPosition: nullableInteger,
    minimumOnly: { type: 'boolean' },
    effectiveAprBps: nullableInteger,
    paydownPercent: { type: ['number', 'null'] },
    annualInterestCents: nullableInteger,
  },
} as const;

const nextDue = {
  type: 'object',
  additionalProperties: false,
  required: ['accountId', 'name', 'date', 'amountCents'],
  properties: { accountId: { type: 'string' }, name: { type: 'string' }, date: { type: 'string' }, amountCents: nullableInteger },
} as const;

const storedPlan = {
  type: 'object',
  additionalProperties: false,
  required: ['strategy', 'extraCents', 'updatedAt'],
  properties: { strategy, extraCents: { type: 'integer' }, updatedAt: nullableText },
} as const;

/** Every debts route that answers the list answers this. */
export const debtsAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['today', 'totalCents', 'weightedAprBps', 'monthlyMinimumCents', 'nextDue', 'debts', 'plan'],
  properties: {
    today: { type: 'string' },
    totalCents: { type: 'integer' },
    weightedAprBps: nullableInteger,
    monthlyMinimumCents: nullableInteger,
    nextDue: { anyOf: [nextDue, { type: 'null' }] },
    debts: { type: 'array', items: debt },
    plan: storedPlan,
  },
} as const;

export type AprSlice = FromSchema<typeof aprSlice>;
export type Debt = FromSchema<typeof debt>;
export type NextDue = FromSchema<typeof nextDue>;
export type StoredPlan = FromSchema<typeof storedPlan>;
export type Debts = FromSchema<typeof debtsAnswer>;
