// Request bodies of the debts routes.

import type { LiabilityFields, PlanSettings } from './storage.js';

/** Highest extra amount a month: one million dollars. */
export const MAX_EXTRA_CENTS = 100_000_000;
/** Highest rate: 10000.00%. */
export const MAX_RATE_BPS = 1_000_000;
/** Highest amount of a payment or a loan: ten billion dollars. */
const MAX_AMOUNT_CENTS = 1_000_000_000_000;

export const debtParams = {
  type: 'object',
  required: ['accountId'],
  properties: { accountId: { type: 'string', maxLength: 100 } },
} as const;

const nullableCents = { type: ['integer', 'null'], minimum: 0, maximum: MAX_AMOUNT_CENTS } as const;
const nullableDay = { type: ['string', 'null'], maxLength: 10 } as const;

/** The liability details of a debt; every field is sent, null for "not known". */
export const liabilityBody = {
  type: 'object',
  additionalProperties: false,
  required: ['kind', 'interestRateBps', 'minimumPaymentCents', 'nextDueDate', 'originationPrincipalCents', 'expectedPayoffDate'],
  properties: {
    kind: { type: 'string', enum: ['CREDIT', 'MORTGAGE', 'STUDENT', 'AUTO', 'LOAN'] },
    interestRateBps: { type: ['integer', 'null'], minimum: 0, maximum: MAX_RATE_BPS },
    minimumPaymentCents: nullableCents,
    nextDueDate: nullableDay,
    originationPrincipalCents: nullableCents,
    expectedPayoffDate: nullableDay,
  },
} as const;

export type LiabilityBody = LiabilityFields;

const accountIds = { type: 'array', maxItems: 1000, items: { type: 'string', maxLength: 100 } } as const;

export const planBody = {
  type: 'object',
  additionalProperties: false,
  required: ['strategy', 'extraCents', 'order', 'minimumOnly'],
  properties: {
    strategy: { type: 'string', enum: ['AVALANCHE', 'SNOWBALL', 'CUSTOM'] },
    extraCents: { type: 'integer', minimum: 0, maximum: MAX_EXTRA_CENTS },
    order: accountIds,
    minimumOnly: accountIds,
  },
} as const;

export type PlanBody = PlanSettings;
