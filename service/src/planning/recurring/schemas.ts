// The recurring routes' parameters, bodies and answers, each defined once: the service checks and
// serialises with these schemas, and both the service and the client take their types from them.
// Amounts are integer cents; `averageCents`, `lastCents` and `monthlyCents` are sizes, the
// direction gives the sign. Days "YYYY-MM-DD".

import type { FromSchema } from 'json-schema-to-ts';

const DAY_PATTERN = '^[0-9]{4}-[0-9]{2}-[0-9]{2}$';
const FLAG_PATTERN = '^[a-z][a-z_]{0,39}$';

/** Most characters of a cancellation note. */
export const CANCEL_NOTE_MAX = 500;

const frequency = { type: 'string', enum: ['UNKNOWN', 'WEEKLY', 'BIWEEKLY', 'SEMI_MONTHLY', 'MONTHLY', 'ANNUALLY'] } as const;
const direction = { type: 'string', enum: ['OUTFLOW', 'INFLOW'] } as const;
const lifecycle = { type: 'string', enum: ['ACTIVE', 'CANCELLING', 'CANCELLED'] } as const;
const severity = { type: 'string', enum: ['alert', 'warn', 'info'] } as const;

export type Frequency = FromSchema<typeof frequency>;
export type Direction = FromSchema<typeof direction>;
export type Lifecycle = FromSchema<typeof lifecycle>;
export type Severity = FromSchema<typeof severity>;

export const flagParams = {
  type: 'object',
  required: ['id', 'flag'],
  properties: { id: { type: 'string', maxLength: 100 }, flag: { type: 'string', pattern: FLAG_PATTERN } },
} as const;

export const lifecycleBody = {
  type: 'object',
  additionalProperties: false,
  required: ['lifecycle'],
  properties: {
    lifecycle,
    cancelEffective: { anyOf: [{ type: 'string', pattern: DAY_PATTERN }, { type: 'null' }] },
    // Checked again after trimming.
    cancelNote: { type: ['string', 'null'], maxLength: CANCEL_NOTE_MAX * 2 },
  },
} as const;

export type LifecycleChange = FromSchema<typeof lifecycleBody>;

export const dismissBody = {
  type: 'object',
  additionalProperties: false,
  required: ['flag'],
  properties: { flag: { type: 'string', pattern: FLAG_PATTERN } },
} as const;

const text = { type: 'string' } as const;
const nullableText = { type: ['string', 'null'] } as const;
const integer = { type: 'integer' } as const;

const flag = {
  type: 'object',
  additionalProperties: false,
  required: ['key', 'severity', 'dismissed'],
  properties: { key: text, severity, dismissed: { type: 'boolean' } },
} as const;

const streamCharge = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'date', 'amountCents', 'name', 'pending', 'accountId', 'accountName', 'accountMask', 'institutionName'],
  properties: {
    id: text,
    date: text,
    amountCents: integer,
    name: text,
    pending: { type: 'boolean' },
    accountId: text,
    accountName: text,
    accountMask: nullableText,
    institutionName: text,
  },
} as const;

const streamRequired = [
  'id',
  'accountId',
  'accountName',
  'accountMask',
  'merchantKey',
  'label',
  'direction',
  'frequency',
  'averageCents',
  'lastCents',
  'monthlyCents',
  'predictedNextDate',
  'firstDate',
  'lastDate',
  'missingSince',
  'lifecycle',
  'cancelEffective',
  'cancelNote',
  'cancelledAt',
  'flags',
  'dismissedFlags',
  'chargeCount',
  'plaidStatus',
  'plaidActive',
] as const;

const streamProperties = {
  id: text,
  accountId: text,
  /** The account's name and mask, which tell apart streams of one merchant on two accounts. */
  accountName: text,
  accountMask: nullableText,
  merchantKey: text,
  label: text,
  direction,
  frequency,
  averageCents: integer,
  lastCents: integer,
  monthlyCents: integer,
  predictedNextDate: nullableText,
  firstDate: text,
  lastDate: text,
  missingSince: nullableText,
  lifecycle,
  cancelEffective: nullableText,
  cancelNote: nullableText,
  cancelledAt: nullableText,
  flags: { type: 'array', items: flag },
  dismissedFlags: { type: 'array', items: text },
  chargeCount: integer,
  plaidStatus: text,
  plaidActive: { type: 'boolean' },
} as const;

const recurringStream = {
  type: 'object',
  additionalProperties: false,
  required: streamRequired,
  properties: streamProperties,
} as const;

/** One stream with its whole history, oldest first: the recurring page's detail panel. */
export const streamDetailAnswer = {
  type: 'object',
  additionalProperties: false,
  required: [...streamRequired, 'charges'],
  properties: { ...streamProperties, charges: { type: 'array', items: streamCharge } },
} as const;

const recurringTotals = {
  type: 'object',
  additionalProperties: false,
  required: ['outflowMonthlyCents', 'inflowMonthlyCents', 'netMonthlyCents', 'alertCount'],
  properties: { outflowMonthlyCents: integer, inflowMonthlyCents: integer, netMonthlyCents: integer, alertCount: integer },
} as const;

export const recurringListAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['streams', 'totals', 'today'],
  properties: {
    streams: { type: 'array', items: recurringStream },
    totals: recurringTotals,
    today: text,
  },
} as const;

export type Flag = FromSchema<typeof flag>;
export type StreamCharge = FromSchema<typeof streamCharge>;
export type RecurringStream = FromSchema<typeof recurringStream>;
export type RecurringStreamDetail = FromSchema<typeof streamDetailAnswer>;
export type RecurringTotals = FromSchema<typeof recurringTotals>;
export type RecurringList = FromSchema<typeof recurringListAnswer>;
