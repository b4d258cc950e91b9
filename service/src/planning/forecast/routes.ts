import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { ensureDetected } from '../recurring/storage.js';
import { buildForecast, removeEntry, saveEntry } from './storage.js';
import { entryBody, entryParams, forecastAnswer, type EntryBody } from './schemas.js';

/** The thirty-day forecast and its planned entries. */
const forecast: FastifyPluginAsync = async (app) => {
  const today = () => localDay(app.now());

  app.get('/api/plaid/forecast', { schema: { response: { 200: forecastAnswer } } }, async (request) => {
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
