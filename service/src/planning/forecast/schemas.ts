// The forecast routes' parameters, body and answer, each defined once: the service checks and
// serialises with these schemas, and both the service and the client take their types from them.
// Amounts are signed integer cents (positive in, negative out); days "YYYY-MM-DD".

import type { FromSchema } from 'json-schema-to-ts';

const DAY_PATTERN = '^[0-9]{4}-[0-9]{2}-[0-9]{2}$';

/** Most characters of a planned entry's name. */
export const ENTRY_LABEL_MAX = 200;

export const entryParams = {
  type: 'object',
  required: ['accountId', 'entryId'],
  properties: { accountId: { type: 'string', maxLength: 100 }, entryId: { type: 'string', minLength: 1, maxLength: 200 } },
} as const;

export const entryBody = {
  type: 'object',
  additionalProperties: false,
  required: ['label', 'date', 'amountCents'],
  properties: {
    // Checked again after trimming.
    label: { type: 'string', maxLength: ENTRY_LABEL_MAX * 2 },
    date: { type: 'string', pattern: DAY_PATTERN },
    amountCents: { type: 'integer', minimum: -100_000_000_000, maximum: 100_000_000_000 },
  },
} as const;

/** A planned entry or an adjusted occurrence, as the entry dialog sends it. */
export type EntryBody = FromSchema<typeof entryBody>;

export const balancePoint = {
  type: 'object',
  additionalProperties: false,
  required: ['date', 'balanceCents'],
  properties: { date: { type: 'string' }, balanceCents: { type: 'integer' } },
} as const;

const forecastEvent = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'streamId', 'label', 'date', 'amountCents', 'manual'],
  properties: {
    id: { type: 'string' },
    streamId: { type: ['string', 'null'] },
    label: { type: 'string' },
    date: { type: 'string' },
    amountCents: { type: 'integer' },
    manual: { type: 'boolean' },
  },
} as const;

const accountForecast = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'institutionName', 'name', 'mask', 'points', 'events', 'lowest', 'undatedSources'],
  properties: {
    id: { type: 'string' },
    institutionName: { type: 'string' },
    name: { type: 'string' },
    mask: { type: ['string', 'null'] },
    points: { type: 'array', items: balancePoint },
    events: { type: 'array', items: forecastEvent },
    lowest: { anyOf: [balancePoint, { type: 'null' }] },
    undatedSources: { type: 'integer' },
  },
} as const;

export const forecastAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['today', 'end', 'accounts'],
  properties: {
    today: { type: 'string' },
    end: { type: 'string' },
    accounts: { type: 'array', items: accountForecast },
  },
} as const;

export type BalancePoint = FromSchema<typeof balancePoint>;
export type ForecastEvent = FromSchema<typeof forecastEvent>;
export type AccountForecast = FromSchema<typeof accountForecast>;
export type Forecast = FromSchema<typeof forecastAnswer>;
