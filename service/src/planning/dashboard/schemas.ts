// The dashboard's answers (net-worth history, cash flow, commitments, pace), each defined once:
// the service serialises with these schemas, and both the service and the client take their
// types from them. Amounts are integer cents, days "YYYY-MM-DD", months "YYYY-MM".

import type { FromSchema } from 'json-schema-to-ts';
import { balancePoint } from '../forecast/schemas.js';

const historyRange = { type: 'string', enum: ['1m', '3m', '1y', 'all'] } as const;
export type HistoryRange = FromSchema<typeof historyRange>;

export const historyQuery = {
  type: 'object',
  properties: { range: historyRange },
} as const;

const historyPoint = {
  type: 'object',
  additionalProperties: false,
  required: ['date', 'netCents', 'assetCents', 'debtCents'],
  properties: {
    date: { type: 'string' },
    netCents: { type: 'integer' },
    assetCents: { type: 'integer' },
    /** Zero or below: what is owed counts against the net worth. */
    debtCents: { type: 'integer' },
  },
} as const;

export const historyAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['points', 'trackingSince'],
  properties: {
    /** Oldest first, one a day. */
    points: { type: 'array', items: historyPoint },
    trackingSince: { type: ['string', 'null'] },
  },
} as const;

const cashFlowMonth = {
  type: 'object',
  additionalProperties: false,
  required: ['month', 'inCents', 'outCents', 'netCents', 'partial'],
  properties: {
    month: { type: 'string' },
    inCents: { type: 'integer' },
    outCents: { type: 'integer' },
    netCents: { type: 'integer' },
    /** The month holding today, counted up to today. */
    partial: { type: 'boolean' },
  },
} as const;

export const cashFlowAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['months', 'today'],
  properties: {
    /** Twelve months, oldest first. */
    months: { type: 'array', items: cashFlowMonth },
    today: { type: 'string' },
  },
} as const;

/** A bill of an outgoing stream due within the commitments' window. */
const bill = {
  type: 'object',
  additionalProperties: false,
  required: ['streamId', 'label', 'date', 'cents'],
  properties: {
    streamId: { type: 'string' },
    label: { type: 'string' },
    date: { type: 'string' },
    /** The amount due, above zero. */
    cents: { type: 'integer' },
  },
} as const;

export const commitmentsAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['availableCents', 'dueCents', 'cushionCents', 'bills', 'windowEnd', 'today', 'lowest'],
  properties: {
    availableCents: { type: 'integer' },
    dueCents: { type: 'integer' },
    cushionCents: { type: 'integer' },
    bills: { type: 'array', items: bill },
    windowEnd: { type: 'string' },
    today: { type: 'string' },
    /** The lowest balance of the forecast, or null without one. */
    lowest: { anyOf: [balancePoint, { type: 'null' }] },
  },
} as const;

export const paceAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['month', 'dayOfMonth', 'daysInMonth', 'spentCents', 'typicalToDateCents', 'typicalMonthCents', 'projectedCents', 'today'],
  properties: {
    month: { type: 'string' },
    dayOfMonth: { type: 'integer' },
    daysInMonth: { type: 'integer' },
    spentCents: { type: 'integer' },
    typicalToDateCents: { type: ['integer', 'null'] },
    typicalMonthCents: { type: ['integer', 'null'] },
    projectedCents: { type: 'integer' },
    today: { type: 'string' },
  },
} as const;

export type HistoryPoint = FromSchema<typeof historyPoint>;
export type History = FromSchema<typeof historyAnswer>;
export type CashFlowMonth = FromSchema<typeof cashFlowMonth>;
export type CashFlow = FromSchema<typeof cashFlowAnswer>;
export type Bill = FromSchema<typeof bill>;
export type Commitments = FromSchema<typeof commitmentsAnswer>;
export type Pace = FromSchema<typeof paceAnswer>;
