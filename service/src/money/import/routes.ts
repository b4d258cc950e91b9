import type { FastifyError, FastifyPluginAsync, FastifyReply } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { requireRegister } from '../manual/register.js';
import type { CsvMapping } from './csv.js';
import { classify, importFile, lastImport, previewOf, savedMapping, tooLarge, undoLastImport } from './imports.js';
import { fileBody, IMPORT_BODY_LIMIT, importResultSchema, importStatusSchema, previewSchema, undoSchema } from './schemas.js';

const accountParams = {
  type: 'object',
  required: ['id'],
  properties: { id: { type: 'string', maxLength: 100 } },
} as const;

interface FileBody {
  fileName: string;
  /** The file's bytes in base64. */
  content: string;
  mapping?: CsvMapping | null;
  delimiter?: CsvMapping['delimiter'];
  separate?: number[];
}

/** A body over the limit is a file over the size limit: say so in those words. */
function fileErrors(error: FastifyError, _request: unknown, reply: FastifyReply) {
  if (error.code === 'FST_ERR_CTP_BODY_TOO_LARGE') {
    const answer = tooLarge();
    return reply.code(413).send({ message: answer.message, code: answer.code });
  }
  throw error;
}

function fileOf(body: FileBody) {
  return { fileName: body.fileName, bytes: Buffer.from(body.content, 'base64'), mapping: body.mapping ?? null, delimiter: body.delimiter ?? null };
}

/** Bank files imported into a manual account that tracks transactions: preview, import, undo. */
const imports: FastifyPluginAsync = async (app) => {
  const fileRoute = { bodyLimit: IMPORT_BODY_LIMIT, errorHandler: fileErrors };

  app.get<{ Params: { id: string } }>(
    '/api/plaid/manual/accounts/:id/import',
    { schema: { params: accountParams, response: { 200: importStatusSchema } } },
    async (request) => {
      const { householdId } = requireHousehold(request);
      requireRegister(app.db, householdId, request.params.id);
      return { mapping: savedMapping(app.db, request.params.id), lastImport: lastImport(app.db, request.params.id) };
    },
  );

  app.post<{ Params: { id: string }; Body: FileBody }>(
    '/api/plaid/manual/accounts/:id/import/preview',
    { ...fileRoute, schema: { params: accountParams, body: fileBody, response: { 200: previewSchema } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      requireRegister(app.db, householdId, request.params.id);
      const file = fileOf(request.body);
      return previewOf(classify(app.db, request.params.id, file), file.mapping !== null);
    },
  );

  app.post<{ Params: { id: string }; Body: FileBody }>(
    '/api/plaid/manual/accounts/:id/import',
    { ...fileRoute, schema: { params: accountParams, body: fileBody, response: { 201: importResultSchema } } },
    async (request, reply) => {
      const { householdId, user } = requireWriter(request);
      const result = importFile(
        app.db,
        { householdId, accountId: request.params.id, userId: user.id },
        { ...fileOf(request.body), separate: request.body.separate ?? [] },
        app.now(),
      );
      return reply.code(201).send(result);
    },
  );

  app.delete<{ Params: { id: string } }>(
    '/api/plaid/manual/accounts/:id/import/last',
    { schema: { params: accountParams, response: { 200: undoSchema } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return { removedCount: undoLastImport(app.db, householdId, request.params.id) };
    },
  );
};

export default imports;
