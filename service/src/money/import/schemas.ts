import { MAX_FILE_BYTES } from './imports.js';

const COLUMN = { type: 'integer', minimum: 0, maximum: 199 } as const;
const NULLABLE_COLUMN = { type: ['integer', 'null'], minimum: 0, maximum: 199 } as const;
const DAY = { type: 'string', pattern: '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' } as const;
const NULLABLE_DAY = { type: ['string', 'null'] } as const;

export const mappingSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['delimiter', 'header', 'dateOrder', 'date', 'description', 'amount', 'debit', 'credit', 'category', 'note'],
  properties: {
    delimiter: { type: 'string', enum: [',', ';', '\t'] },
    header: { type: 'boolean' },
    dateOrder: { type: 'string', enum: ['MDY', 'DMY'] },
    date: COLUMN,
    description: COLUMN,
    amount: NULLABLE_COLUMN,
    debit: NULLABLE_COLUMN,
    credit: NULLABLE_COLUMN,
    category: NULLABLE_COLUMN,
    note: NULLABLE_COLUMN,
  },
} as const;

/** Base64 of at most the largest file, and a little more so the size check can say so itself. */
const CONTENT_MAX = Math.ceil((MAX_FILE_BYTES + 1024) / 3) * 4;
/** The largest request body of an import: the file in base64 and the rest. */
export const IMPORT_BODY_LIMIT = CONTENT_MAX + 64 * 1024;

export const fileBody = {
  type: 'object',
  additionalProperties: false,
  required: ['fileName', 'content'],
  properties: {
    fileName: { type: 'string', maxLength: 255 },
    // Its length is bounded by the body limit, so that a file over the size says so in words.
    content: { type: 'string' },
    mapping: { anyOf: [mappingSchema, { type: 'null' }] },
    // The separator to read a CSV's first lines with while its columns are still to be chosen.
    delimiter: { enum: [',', ';', '\t'] },
    separate: { type: 'array', items: { type: 'integer', minimum: 1 }, maxItems: 100_000 },
  },
} as const;

const problem = {
  type: 'object',
  additionalProperties: false,
  required: ['line', 'reason'],
  properties: { line: { type: 'integer' }, reason: { type: 'string' } },
} as const;

export const previewSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['format', 'ready', 'csv', 'newCount', 'matchedCount', 'duplicateCount', 'firstDate', 'lastDate', 'problemCount', 'problems', 'matches', 'sample'],
  properties: {
    format: { type: 'string', enum: ['OFX', 'QFX', 'QIF', 'CSV'] },
    ready: { type: 'boolean' },
    csv: {
      anyOf: [
        {
          type: 'object',
          additionalProperties: false,
          required: ['delimiter', 'sample', 'mapping'],
          properties: {
            delimiter: { type: 'string' },
            sample: { type: 'array', items: { type: 'array', items: { type: 'string' } } },
            mapping: { anyOf: [mappingSchema, { type: 'null' }] },
          },
        },
        { type: 'null' },
      ],
    },
    newCount: { type: 'integer' },
    matchedCount: { type: 'integer' },
    duplicateCount: { type: 'integer' },
    firstDate: NULLABLE_DAY,
    lastDate: NULLABLE_DAY,
    problemCount: { type: 'integer' },
    problems: { type: 'array', items: problem },
    matches: {
      type: 'array',
      items: {
        type: 'object',
        additionalProperties: false,
        required: ['line', 'date', 'name', 'amountCents', 'transactionId', 'transactionDate', 'transactionName'],
        properties: {
          line: { type: 'integer' },
          date: DAY,
          name: { type: 'string' },
          amountCents: { type: 'integer' },
          transactionId: { type: 'string' },
          transactionDate: DAY,
          transactionName: { type: 'string' },
        },
      },
    },
    sample: {
      type: 'array',
      items: {
        type: 'object',
        additionalProperties: false,
        required: ['line', 'date', 'name', 'amountCents'],
        properties: { line: { type: 'integer' }, date: DAY, name: { type: 'string' }, amountCents: { type: 'integer' } },
      },
    },
  },
} as const;

export const importResultSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['importId', 'addedCount', 'matchedCount', 'duplicateCount'],
  properties: {
    importId: { type: ['string', 'null'] },
    addedCount: { type: 'integer' },
    matchedCount: { type: 'integer' },
    duplicateCount: { type: 'integer' },
  },
} as const;

export const importStatusSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['mapping', 'lastImport'],
  properties: {
    mapping: { anyOf: [mappingSchema, { type: 'null' }] },
    lastImport: {
      anyOf: [
        {
          type: 'object',
          additionalProperties: false,
          required: ['id', 'fileName', 'format', 'addedCount', 'matchedCount', 'firstDate', 'lastDate', 'createdAt'],
          properties: {
            id: { type: 'string' },
            fileName: { type: 'string' },
            format: { type: 'string' },
            addedCount: { type: 'integer' },
            matchedCount: { type: 'integer' },
            firstDate: NULLABLE_DAY,
            lastDate: NULLABLE_DAY,
            createdAt: { type: 'string' },
          },
        },
        { type: 'null' },
      ],
    },
  },
} as const;

export const undoSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['removedCount'],
  properties: { removedCount: { type: 'integer' } },
} as const;
