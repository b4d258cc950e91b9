// The ledger's answers, each defined once: the service serialises with these schemas, and both
// the service and the client take their types from them. Amounts are signed integer cents
// (negative is money out), dates "YYYY-MM-DD".

import type { FromSchema } from 'json-schema-to-ts';

const text = { type: 'string' } as const;
const nullableText = { type: ['string', 'null'] } as const;
const cents = { type: 'integer' } as const;

/** One part of a split transaction; its amount has the transaction's sign. */
const splitPart = {
  type: 'object',
  additionalProperties: false,
  required: ['category', 'amountCents'],
  properties: { category: nullableText, amountCents: cents },
} as const;

const transactionRequired = [
  'id',
  'date',
  'name',
  'merchantName',
  'amountCents',
  'pending',
  'accountId',
  'accountName',
  'accountMask',
  'accountType',
  'institutionName',
  'category',
  'userCategory',
  'categoryDetailed',
  'logoUrl',
  'merchantKey',
  'splits',
  'origin',
  'paired',
] as const;

const transactionProperties = {
  id: text,
  /** Posted date. */
  date: text,
  name: text,
  /** Cleaned merchant name, shown in place of `name` when present. */
  merchantName: nullableText,
  amountCents: cents,
  pending: { type: 'boolean' },
  accountId: text,
  accountName: text,
  accountMask: nullableText,
  /** The account's type. */
  accountType: text,
  institutionName: text,
  /** Effective category: a bank code or a household category name; null is uncategorised. */
  category: nullableText,
  /** The household's own choice, which overrides the bank's category. */
  userCategory: nullableText,
  categoryDetailed: nullableText,
  logoUrl: nullableText,
  /** Normalised merchant key used by rules. */
  merchantKey: nullableText,
  /** Empty when not split. */
  splits: { type: 'array', items: splitPart },
  origin: { type: 'string', enum: ['PLAID', 'MANUAL'] },
  /** Belongs to a matched transfer pair. */
  paired: { type: 'boolean' },
} as const;

/** A ledger entry as the list answers carry it. */
const transaction = {
  type: 'object',
  additionalProperties: false,
  required: transactionRequired,
  properties: transactionProperties,
} as const;

const location = {
  type: 'object',
  additionalProperties: false,
  required: ['address', 'storeNumber', 'city', 'region', 'postalCode'],
  properties: { address: nullableText, storeNumber: nullableText, city: nullableText, region: nullableText, postalCode: nullableText },
} as const;

const counterparty = {
  type: 'object',
  additionalProperties: false,
  required: ['name', 'type', 'logoUrl'],
  properties: { name: text, type: nullableText, logoUrl: nullableText },
} as const;

/** The other half of a matched transfer. */
const pairedHalf = {
  type: 'object',
  additionalProperties: false,
  required: ['accountName', 'date', 'amountCents'],
  properties: { accountName: text, date: text, amountCents: cents },
} as const;

/** A ledger entry with everything the bank sent and the household attached. */
export const transactionDetail = {
  type: 'object',
  additionalProperties: false,
  required: [
    ...transactionRequired,
    'authorizedDate',
    'authorizedDatetime',
    'paymentChannel',
    'website',
    'location',
    'counterparties',
    'originalDescription',
    'note',
    'hidden',
    'pairId',
    'pairedWith',
  ],
  properties: {
    ...transactionProperties,
    authorizedDate: nullableText,
    authorizedDatetime: nullableText,
    paymentChannel: nullableText,
    website: nullableText,
    location: { anyOf: [location, { type: 'null' }] },
    counterparties: { type: 'array', items: counterparty },
    originalDescription: nullableText,
    note: nullableText,
    hidden: { type: 'boolean' },
    pairId: nullableText,
    pairedWith: { anyOf: [pairedHalf, { type: 'null' }] },
  },
} as const;

const categoryCents = {
  type: 'object',
  additionalProperties: false,
  required: ['category', 'cents'],
  properties: { category: text, cents },
} as const;

/** Totals over the whole filtered set, not only the page. */
const ledgerSummary = {
  type: 'object',
  additionalProperties: false,
  required: ['inCents', 'outCents', 'netCents', 'count', 'transferCents', 'topCategories', 'uncategorizedCount', 'uncategorizedOutCents'],
  properties: {
    /** Money in of non-transfers. */
    inCents: cents,
    /** Money out of non-transfers, as a positive number. */
    outCents: cents,
    netCents: cents,
    /** Transactions, transfers included. */
    count: { type: 'integer' },
    transferCents: cents,
    /** Up to four categories with the most spending, largest first. */
    topCategories: { type: 'array', items: categoryCents },
    uncategorizedCount: { type: 'integer' },
    uncategorizedOutCents: cents,
  },
} as const;

/** A page of the ledger. */
export const ledgerPage = {
  type: 'object',
  additionalProperties: false,
  required: ['rows', 'total', 'page', 'pageSize', 'summary'],
  properties: {
    rows: { type: 'array', items: transaction },
    /** Rows in the whole filtered set. */
    total: { type: 'integer' },
    /** 1-based. */
    page: { type: 'integer' },
    pageSize: { type: 'integer' },
    summary: ledgerSummary,
  },
} as const;

export const bulkAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['updated', 'skipped'],
  properties: {
    /** Transactions given the category. */
    updated: { type: 'integer' },
    /** Selected transactions left unchanged because they are split. */
    skipped: { type: 'integer' },
  },
} as const;

export type SplitPart = FromSchema<typeof splitPart>;
export type Transaction = FromSchema<typeof transaction>;
export type Location = FromSchema<typeof location>;
export type Counterparty = FromSchema<typeof counterparty>;
export type PairedHalf = FromSchema<typeof pairedHalf>;
export type TransactionDetail = FromSchema<typeof transactionDetail>;
export type CategoryCents = FromSchema<typeof categoryCents>;
export type LedgerSummary = FromSchema<typeof ledgerSummary>;
export type LedgerPage = FromSchema<typeof ledgerPage>;
export type BulkAnswer = FromSchema<typeof bulkAnswer>;
