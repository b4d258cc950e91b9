// The savings routes' bodies and the answer every savings call returns, each defined once: the
// service checks and serialises with these schemas, and both the service and the client take
// their types from them. Amounts are integer cents, days "YYYY-MM-DD".

import type { FromSchema } from 'json-schema-to-ts';

/** The largest target a goal takes: a hundred billion dollars. */
export const MAX_TARGET_CENTS = 10_000_000_000_000;
export const MAX_GOAL_NAME = 60;
/** The most goals a household can have; the order of all of them fits one request. */
export const MAX_GOALS = 1000;

const id = { type: 'string', minLength: 1, maxLength: 100 } as const;

export const goalParams = {
  type: 'object',
  required: ['id'],
  properties: { id },
} as const;

export const goalBody = {
  type: 'object',
  additionalProperties: false,
  required: ['name', 'targetCents', 'targetDate'],
  properties: {
    // Checked again after trimming.
    name: { type: 'string', maxLength: 200 },
    targetCents: { type: 'integer', minimum: 1, maximum: MAX_TARGET_CENTS },
    targetDate: { type: ['string', 'null'], maxLength: 10 },
  },
} as const;

/** What the goal dialog sends (the name is trimmed and checked again by the route). */
export type GoalFields = FromSchema<typeof goalBody>;

export const orderBody = {
  type: 'object',
  additionalProperties: false,
  required: ['ids'],
  properties: { ids: { type: 'array', maxItems: MAX_GOALS, items: id } },
} as const;

export const poolBody = {
  type: 'object',
  additionalProperties: false,
  required: ['accountIds'],
  properties: { accountIds: { type: 'array', maxItems: 1000, items: id } },
} as const;

/** An account that can join the savings pool. */
const poolAccount = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'name', 'mask', 'subtype', 'currentCents', 'inPool'],
  properties: {
    id: { type: 'string' },
    name: { type: 'string' },
    mask: { type: ['string', 'null'] },
    subtype: { type: ['string', 'null'] },
    /** 0 when the balance is unknown. */
    currentCents: { type: 'integer' },
    inPool: { type: 'boolean' },
  },
} as const;

const goal = {
  type: 'object',
  additionalProperties: false,
  required: [
    'id',
    'name',
    'targetCents',
    'targetDate',
    'position',
    'allocatedCents',
    'remainingCents',
    'complete',
    'requiredMonthlyCents',
    'projectedDate',
    'onTrack',
  ],
  properties: {
    id: { type: 'string' },
    name: { type: 'string' },
    /** Above zero. */
    targetCents: { type: 'integer' },
    targetDate: { type: ['string', 'null'] },
    /** Priority, ascending. */
    position: { type: 'integer' },
    allocatedCents: { type: 'integer' },
    /** Target less allotment. */
    remainingCents: { type: 'integer' },
    complete: { type: 'boolean' },
    requiredMonthlyCents: { type: ['integer', 'null'] },
    projectedDate: { type: ['string', 'null'] },
    onTrack: { type: ['boolean', 'null'] },
  },
} as const;

export const savingsAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['today', 'poolCents', 'accounts', 'goals', 'allocatedCents', 'unallocatedCents', 'observedMonthlyCents', 'historyDays'],
  properties: {
    /** The day the figures refer to. */
    today: { type: 'string' },
    poolCents: { type: 'integer' },
    accounts: { type: 'array', items: poolAccount },
    /** In priority order. */
    goals: { type: 'array', items: goal },
    allocatedCents: { type: 'integer' },
    /** The pool (when positive) less what goals take. */
    unallocatedCents: { type: 'integer' },
    /** The pool's trend per month (negative when it shrinks), or null without enough history. */
    observedMonthlyCents: { type: ['integer', 'null'] },
    /** Days of pool history the trend rests on. */
    historyDays: { type: 'integer' },
  },
} as const;

export type PoolAccount = FromSchema<typeof poolAccount>;
export type Goal = FromSchema<typeof goal>;
export type Savings = FromSchema<typeof savingsAnswer>;
