import { Readable } from 'node:stream';
import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { BULK_IDS_MAX, bulkCategorize } from './bulk.js';
import { exportChunks, exportFileName, type ExportFormat } from './export.js';
import { leaveUnpaired, pairTransactions, unpair } from './pairs.js';
import { checkListQuery, listQuery } from './routes.js';
import { removeSplit, saveSplit, SPLIT_PARTS_MAX } from './splits.js';
import type { LedgerQuery, SplitPart } from './transactions.js';
import { ID, idParams } from '../../platform/schemas.js';
import { bulkAnswer, transactionDetail } from './schemas.js';



const splitBody = {
  type: 'object',
  additionalProperties: false,
  required: ['parts'],
  properties: {
    parts: {
      type: 'array',
      maxItems: SPLIT_PARTS_MAX,
      items: {
        type: 'object',
        additionalProperties: false,
        required: ['amountCents'],
        properties: {
          category: { type: ['string', 'null'], maxLength: 200 },
          amountCents: { type: 'integer', minimum: -Number.MAX_SAFE_INTEGER, maximum: Number.MAX_SAFE_INTEGER },
        },
      },
    },
  },
} as const;

const bulkBody = {
  type: 'object',
  additionalProperties: false,
  required: ['ids', 'userCategory'],
  properties: {
    ids: { type: 'array', minItems: 1, maxItems: BULK_IDS_MAX, items: ID },
    userCategory: { type: 'string', maxLength: 200 },
  },
} as const;

const pairBody = {
  type: 'object',
  additionalProperties: false,
  required: ['outflowId', 'inflowId'],
  properties: { outflowId: ID, inflowId: ID },
} as const;

const dismissBody = {
  type: 'object',
  additionalProperties: false,
  required: ['outflowId'],
  properties: { outflowId: ID },
} as const;

const exportQuery = {
  ...listQuery,
  required: ['format'],
  properties: { ...listQuery.properties, format: { type: 'string', enum: ['csv', 'json'] } },
} as const;

const CONTENT_TYPES: Record<ExportFormat, string> = {
  csv: 'text/csv; charset=utf-8',
  json: 'application/json; charset=utf-8',
};

/**
 * What the household does to transactions beyond one row's category: splits, changes to many at
 * once, transfer pairs and the export of the filtered ledger.
 */
const ledgerChanges: FastifyPluginAsync = async (app) => {
  app.put<{ Params: { id: string }; Body: { parts: SplitPart[] } }>(
    '/api/plaid/transactions/:id/splits',
    { schema: { params: idParams, body: splitBody, response: { 200: transactionDetail } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      const parts = request.body.parts.map((part) => ({ category: part.category ?? null, amountCents: part.amountCents }));
      return saveSplit(app.db, householdId, request.params.id, parts, app.now());
    },
  );

  app.delete<{ Params: { id: string } }>('/api/plaid/transactions/:id/splits', { schema: { params: idParams, response: { 200: transactionDetail } } }, async (request) => {
    const { householdId } = requireWriter(request);
    return removeSplit(app.db, householdId, request.params.id);
  });

  app.patch<{ Body: { ids: string[]; userCategory: string } }>(
    '/api/plaid/transactions/bulk',
    { schema: { body: bulkBody, response: { 200: bulkAnswer } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return bulkCategorize(app.db, householdId, request.body.ids, request.body.userCategory, app.now());
    },
  );

  app.post<{ Body: { outflowId: string; inflowId: string } }>(
    '/api/plaid/transactions/pairs',
    { schema: { body: pairBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return pairTransactions(app.db, householdId, request.body.outflowId, request.body.inflowId);
    },
  );

  app.delete<{ Params: { pairId: string } }>(
    '/api/plaid/transactions/pairs/:pairId',
    { schema: { params: { type: 'object', required: ['pairId'], properties: { pairId: ID } } } },
    async (request, reply) => {
      const { householdId } = requireWriter(request);
      unpair(app.db, householdId, request.params.pairId, app.now());
      return reply.code(204).send();
    },
  );

  app.post<{ Body: { outflowId: string } }>(
    '/api/plaid/transactions/pairs/review/dismiss',
    { schema: { body: dismissBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return { dismissed: leaveUnpaired(app.db, householdId, request.body.outflowId, app.now()) };
    },
  );

  app.get<{ Querystring: LedgerQuery & { format: ExportFormat } }>(
    '/api/reports/transactions/export',
    { schema: { querystring: exportQuery } },
    async (request, reply) => {
      const { householdId } = requireHousehold(request);
      const { format, page: _page, ...query } = request.query;
      checkListQuery(query);
      // The set is chosen (an account not found is refused) before the first byte of the file.
      const chunks = exportChunks(app.db, householdId, query, format);
      return reply
        .header('content-type', CONTENT_TYPES[format])
        .header('content-disposition', `attachment; filename="${exportFileName(query, format)}"`)
        .header('cache-control', 'no-store')
        .send(Readable.from(chunks));
    },
  );
};

export default ledgerChanges;
