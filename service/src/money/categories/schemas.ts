// The categories and rules routes' bodies and answers, each defined once: the service checks and
// serialises with these schemas, and both the service and the client take their types from them.

import type { FromSchema } from 'json-schema-to-ts';

export const nameBody = {
  type: 'object',
  required: ['name'],
  additionalProperties: false,
  properties: { name: { type: 'string', maxLength: 200 } },
} as const;

export const ruleBody = {
  type: 'object',
  required: ['merchantKey', 'label', 'category'],
  additionalProperties: false,
  properties: {
    merchantKey: { type: 'string', minLength: 1, maxLength: 200 },
    label: { type: 'string', maxLength: 200 },
    category: { type: 'string', maxLength: 200 },
  },
} as const;

export type RuleBody = FromSchema<typeof ruleBody>;

export const moveBody = {
  type: 'object',
  required: ['category'],
  additionalProperties: false,
  properties: { category: { type: 'string', maxLength: 200 } },
} as const;

const text = { type: 'string' } as const;
const count = { type: 'integer' } as const;

/** A category with what uses it, as the Categories & Rules page shows it. */
const categorySummary = {
  type: 'object',
  additionalProperties: false,
  required: ['name', 'custom', 'transactionCount', 'ruleCount'],
  properties: {
    name: text,
    /** A household category (true) or one of the bank's codes (false). */
    custom: { type: 'boolean' },
    /** Visible transactions in it: unsplit ones by their category, split ones by any of their parts. */
    transactionCount: count,
    /** Rules that route into it. */
    ruleCount: count,
  },
} as const;

/** A merchant routed to a category, now and on every sync. */
export const ruleAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'merchantKey', 'label', 'category', 'matchCount'],
  properties: {
    id: text,
    merchantKey: text,
    /** The merchant's display name. */
    label: text,
    /** The target category. */
    category: text,
    /** Visible transactions the rule categorises: its merchant's, unsplit, with no category set by hand. */
    matchCount: count,
  },
} as const;

/** A merchant in the household's transactions that no rule routes yet. */
const merchant = {
  type: 'object',
  additionalProperties: false,
  required: ['merchantKey', 'label', 'transactionCount'],
  properties: { merchantKey: text, label: text, transactionCount: count },
} as const;

export const categoriesAnswer = { type: 'array', items: text } as const;
export const summariesAnswer = { type: 'array', items: categorySummary } as const;
export const rulesAnswer = { type: 'array', items: ruleAnswer } as const;
export const merchantsAnswer = { type: 'array', items: merchant } as const;
export const createdAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['name'],
  properties: { name: text },
} as const;

export type CategorySummary = FromSchema<typeof categorySummary>;
export type Rule = FromSchema<typeof ruleAnswer>;
export type Merchant = FromSchema<typeof merchant>;
