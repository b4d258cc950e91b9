// The reports routes' parameters and answers, each defined once: the service checks and
// serialises with these schemas, and both the service and the client take their types from them.
// Amounts are integer cents; months "YYYY-MM".

import type { FromSchema } from 'json-schema-to-ts';
import { MONTH_PATTERN } from '../budgets/schemas.js';

export const monthParams = {
  type: 'object',
  required: ['month'],
  properties: { month: { type: 'string', pattern: MONTH_PATTERN } },
} as const;

const reportMonth = {
  type: 'object',
  additionalProperties: false,
  required: ['month', 'inCents', 'outCents', 'netCents', 'transactionCount', 'partial', 'series'],
  properties: {
    month: { type: 'string' },
    inCents: { type: 'integer' },
    outCents: { type: 'integer' },
    netCents: { type: 'integer' },
    transactionCount: { type: 'integer' },
    /** The month still in progress. */
    partial: { type: 'boolean' },
    /** Figures drawn as the entry's small trend line. */
    series: { type: 'array', items: { type: 'number' } },
  },
} as const;

export const monthsAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['months'],
  properties: {
    /** Newest first. */
    months: { type: 'array', items: reportMonth },
  },
} as const;

const categoryShift = {
  type: 'object',
  additionalProperties: false,
  required: ['category', 'currentCents', 'baselineCents', 'deltaCents'],
  properties: {
    category: { type: 'string' },
    currentCents: { type: 'integer' },
    /** The category's average over the three months before. */
    baselineCents: { type: 'integer' },
    deltaCents: { type: 'integer' },
  },
} as const;

const integer = { type: 'integer' } as const;
const text = { type: 'string' } as const;
const nullableText = { type: ['string', 'null'] } as const;
const direction = { type: 'string', enum: ['OUTFLOW', 'INFLOW'] } as const;
const number = { type: 'number' } as const;

const anomaly = {
  oneOf: [
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'transactionId', 'merchant', 'category', 'amountCents', 'typicalCents'],
      properties: {
        kind: { const: 'large-transaction' },
        transactionId: text,
        merchant: text,
        category: nullableText,
        amountCents: integer,
        typicalCents: integer,
      },
    },
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'transactionId', 'merchant', 'category', 'amountCents'],
      properties: {
        kind: { const: 'new-merchant' },
        transactionId: text,
        merchant: text,
        category: nullableText,
        amountCents: integer,
      },
    },
  ],
} as const;

/** A price change, a new stream, or a stream that did not charge or pay in the month. */
const subscriptionChange = {
  oneOf: [
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'streamId', 'label', 'direction', 'oldCents', 'newCents'],
      properties: {
        kind: { const: 'price-change' },
        streamId: text,
        label: text,
        direction: direction,
        oldCents: integer,
        newCents: integer,
      },
    },
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'streamId', 'label', 'direction', 'amountCents'],
      properties: {
        kind: { const: 'new-stream' },
        streamId: text,
        label: text,
        direction: direction,
        amountCents: integer,
      },
    },
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'streamId', 'label', 'direction', 'expectedCents'],
      properties: {
        kind: { const: 'missed' },
        streamId: text,
        label: text,
        direction: direction,
        expectedCents: integer,
      },
    },
  ],
} as const;

const recap = {
  oneOf: [
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'category', 'limitCents', 'overCents'],
      properties: {
        kind: { const: 'over-budget' },
        category: text,
        limitCents: integer,
        overCents: integer,
      },
    },
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'kept', 'total'],
      properties: {
        kind: { const: 'budgets-kept' },
        kept: integer,
        total: integer,
      },
    },
    /** `rate` is a fraction: 0.66 for 66 %. */
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'rate', 'netCents', 'inCents'],
      properties: {
        kind: { const: 'savings-rate' },
        rate: number,
        netCents: integer,
        inCents: integer,
      },
    },
    {
      type: 'object',
      additionalProperties: false,
      required: ['kind', 'changeCents'],
      properties: {
        kind: { const: 'net-worth' },
        changeCents: integer,
      },
    },
  ],
} as const;

export const insightsAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['month', 'partial', 'categoryShifts', 'anomalies', 'subscriptionChanges', 'recap'],
  properties: {
    month: text,
    partial: { type: 'boolean' },
    categoryShifts: { type: 'array', items: categoryShift },
    anomalies: { type: 'array', items: anomaly },
    subscriptionChanges: { type: 'array', items: subscriptionChange },
    recap: { type: 'array', items: recap },
  },
} as const;

export type ReportMonth = FromSchema<typeof reportMonth>;
export type ReportMonths = FromSchema<typeof monthsAnswer>;
export type CategoryShift = FromSchema<typeof categoryShift>;
export type Anomaly = FromSchema<typeof anomaly>;
export type SubscriptionChange = FromSchema<typeof subscriptionChange>;
export type Recap = FromSchema<typeof recap>;
export type MonthInsights = FromSchema<typeof insightsAnswer>;
