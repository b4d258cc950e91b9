// The budgets routes' query, body and answer, each defined once: the service checks and
// serialises with these schemas, and both the service and the client take their types from them.
// Amounts are integer cents.

import type { FromSchema } from 'json-schema-to-ts';

/** "YYYY-MM" with a month from 01 to 12. */
export const MONTH_PATTERN = '^[0-9]{4}-(0[1-9]|1[0-2])$';

/** The largest limit a budget takes (a hundred billion dollars). */
export const LIMIT_MAX_CENTS = 10_000_000_000_000;

export const monthQuery = {
  type: 'object',
  properties: { month: { type: 'string', pattern: MONTH_PATTERN } },
} as const;

export const budgetBody = {
  type: 'object',
  additionalProperties: false,
  required: ['category', 'month', 'limitCents'],
  properties: {
    category: { type: 'string', minLength: 1, maxLength: 200 },
    month: { type: 'string', pattern: MONTH_PATTERN },
    // Null removes the month's limit.
    limitCents: { type: ['integer', 'null'], minimum: 1, maximum: LIMIT_MAX_CENTS },
  },
} as const;

export type BudgetBody = FromSchema<typeof budgetBody>;

/** A category with a limit in the month, with what was spent in it. */
const budgetEntry = {
  type: 'object',
  additionalProperties: false,
  required: ['category', 'limitCents', 'spentCents', 'remainingCents', 'over'],
  properties: {
    category: { type: 'string' },
    /** Above zero. */
    limitCents: { type: 'integer' },
    spentCents: { type: 'integer' },
    /** Limit less spend; negative when over. */
    remainingCents: { type: 'integer' },
    over: { type: 'boolean' },
  },
} as const;

/** Spend in a category without a limit (null: transactions without a category). */
const unbudgetedEntry = {
  type: 'object',
  additionalProperties: false,
  required: ['category', 'spentCents'],
  properties: {
    category: { type: ['string', 'null'] },
    spentCents: { type: 'integer' },
  },
} as const;

export const budgetsAnswer = {
  type: 'object',
  additionalProperties: false,
  required: [
    'month',
    'today',
    'current',
    'dayOfMonth',
    'daysInMonth',
    'budgeted',
    'unbudgeted',
    'budgetedLimitCents',
    'budgetedSpentCents',
    'unbudgetedSpentCents',
    'totalSpentCents',
    'categories',
  ],
  properties: {
    /** YYYY-MM */
    month: { type: 'string' },
    /** Today as the service sees it (YYYY-MM-DD). */
    today: { type: 'string' },
    current: { type: 'boolean' },
    dayOfMonth: { type: 'integer' },
    daysInMonth: { type: 'integer' },
    budgeted: { type: 'array', items: budgetEntry },
    unbudgeted: { type: 'array', items: unbudgetedEntry },
    budgetedLimitCents: { type: 'integer' },
    budgetedSpentCents: { type: 'integer' },
    unbudgetedSpentCents: { type: 'integer' },
    totalSpentCents: { type: 'integer' },
    /** Every category the household can budget. */
    categories: { type: 'array', items: { type: 'string' } },
  },
} as const;

export type BudgetEntry = FromSchema<typeof budgetEntry>;
export type UnbudgetedEntry = FromSchema<typeof unbudgetedEntry>;
export type BudgetsMonth = FromSchema<typeof budgetsAnswer>;
