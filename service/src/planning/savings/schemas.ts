// Request bodies of the savings routes.

import type { GoalFields } from './storage.js';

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

export type GoalBody = GoalFields;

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
