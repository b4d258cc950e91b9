import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { ensureDetected } from '../recurring/storage.js';
import { buildForecast, ENTRY_LABEL_MAX, removeEntry, saveEntry, type EntryBody } from './storage.js';

const DAY_PATTERN = '^[0-9]{4}-[0-9]{2}-[0-9]{2}$';

const entryParams = {
  type: 'object',
  required: ['accountId', 'entryId'],
  properties: { accountId: { type: 'string', maxLength: 100 }, entryId: { type: 'string', minLength: 1, maxLength: 200 } },
} as const;

const entryBody = {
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

/** The thirty-day forecast and its planned entries. */
const forecast: FastifyPluginAsync = async (app) => {
  const today = () => localDay(app.now());

  app.get('/api/plaid/forecast', async (request) => {
    const { householdId } = requireHousehold(request);
    ensureDetected(app.db, householdId, app.now(), today());
    return buildForecast(app.db, householdId, today());
  });

  app.put<{ Params: { accountId: string; entryId: string }; Body: EntryBody }>(
    '/api/plaid/forecast/:accountId/entries/:entryId',
    { schema: { params: entryParams, body: entryBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      saveEntry(app.db, householdId, request.params.accountId, request.params.entryId, request.body, today(), app.now());
      return {};
    },
  );

  app.delete<{ Params: { accountId: string; entryId: string } }>(
    '/api/plaid/forecast/:accountId/entries/:entryId',
    { schema: { params: entryParams } },
    async (request) => {
      const { householdId } = requireWriter(request);
      removeEntry(app.db, householdId, request.params.accountId, request.params.entryId);
      return {};
    },
  );
};

export default forecast;
