import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../household/access.js';
import { addDays, localDay } from '../platform/days.js';
import { HttpError } from '../platform/errors.js';
import { netWorthHistory, type HistoryRange } from './balances.js';
import { buildForecast, removeEntry, saveEntry, type EntryBody } from './forecast.js';
import { cashFlow, commitments, pace } from './insights.js';
import { CANCEL_NOTE_MAX, detectHouseholdStreams, ensureDetected, listStreams, setFlagDismissed, setLifecycle, streamDetail, totalsOf, type LifecycleChange } from './streams.js';

const DAY_PATTERN = '^[0-9]{4}-[0-9]{2}-[0-9]{2}$';
const FLAG_PATTERN = '^[a-z][a-z_]{0,39}$';

const streamParams = {
  type: 'object',
  required: ['id'],
  properties: { id: { type: 'string', maxLength: 100 } },
} as const;

const flagParams = {
  type: 'object',
  required: ['id', 'flag'],
  properties: { id: { type: 'string', maxLength: 100 }, flag: { type: 'string', pattern: FLAG_PATTERN } },
} as const;

const lifecycleBody = {
  type: 'object',
  additionalProperties: false,
  required: ['lifecycle'],
  properties: {
    lifecycle: { type: 'string', enum: ['ACTIVE', 'CANCELLING', 'CANCELLED'] },
    cancelEffective: { anyOf: [{ type: 'string', pattern: DAY_PATTERN }, { type: 'null' }] },
    cancelNote: { type: ['string', 'null'], maxLength: CANCEL_NOTE_MAX * 2 },
  },
} as const;

const dismissBody = {
  type: 'object',
  additionalProperties: false,
  required: ['flag'],
  properties: { flag: { type: 'string', pattern: FLAG_PATTERN } },
} as const;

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
    label: { type: 'string', maxLength: 200 },
    date: { type: 'string', pattern: DAY_PATTERN },
    amountCents: { type: 'integer', minimum: -100_000_000_000, maximum: 100_000_000_000 },
  },
} as const;

const historyQuery = {
  type: 'object',
  properties: { range: { type: 'string', enum: ['1m', '3m', '1y', 'all'] } },
} as const;

/** A real calendar day ("2026-02-30" is not one). */
function requireDay(day: string | null | undefined, field: string): void {
  if (day !== null && day !== undefined && addDays(day, 0) !== day) throw new HttpError(400, `${field} is not a calendar day.`);
}

/** Recurring streams, the thirty-day forecast, the net-worth history and the dashboard's insights. */
const planning: FastifyPluginAsync = async (app) => {
  const today = () => localDay(app.now());

  app.get('/api/plaid/recurring', async (request) => {
    const { householdId } = requireHousehold(request);
    ensureDetected(app.db, householdId, app.now(), today());
    const streams = listStreams(app.db, householdId, today());
    return { streams, totals: totalsOf(streams), today: today() };
  });

  app.get<{ Params: { id: string } }>('/api/plaid/recurring/:id', { schema: { params: streamParams } }, async (request) => {
    const { householdId } = requireHousehold(request);
    ensureDetected(app.db, householdId, app.now(), today());
    return streamDetail(app.db, householdId, request.params.id, today());
  });

  app.post('/api/plaid/recurring/refresh', async (request) => {
    const { householdId } = requireWriter(request);
    detectHouseholdStreams(app.db, householdId, app.now(), today());
    return {};
  });

  app.patch<{ Params: { id: string }; Body: LifecycleChange }>(
    '/api/plaid/recurring/:id/lifecycle',
    { schema: { params: streamParams, body: lifecycleBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      requireDay(request.body.cancelEffective, 'cancelEffective');
      setLifecycle(app.db, householdId, request.params.id, request.body, app.now());
      return {};
    },
  );

  app.post<{ Params: { id: string }; Body: { flag: string } }>(
    '/api/plaid/recurring/:id/dismiss',
    { schema: { params: streamParams, body: dismissBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      setFlagDismissed(app.db, householdId, request.params.id, request.body.flag, true);
      return {};
    },
  );

  app.delete<{ Params: { id: string; flag: string } }>(
    '/api/plaid/recurring/:id/dismiss/:flag',
    { schema: { params: flagParams } },
    async (request) => {
      const { householdId } = requireWriter(request);
      setFlagDismissed(app.db, householdId, request.params.id, request.params.flag, false);
      return {};
    },
  );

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

  app.get<{ Querystring: { range?: HistoryRange } }>(
    '/api/plaid/balances/history',
    { schema: { querystring: historyQuery } },
    async (request) => {
      const { householdId } = requireHousehold(request);
      return netWorthHistory(app.db, householdId, request.query.range ?? '1m', today());
    },
  );

  app.get('/api/plaid/insights/cash-flow', async (request) => {
    const { householdId } = requireHousehold(request);
    return cashFlow(app.db, householdId, today());
  });

  app.get('/api/plaid/insights/commitments', async (request) => {
    const { householdId } = requireHousehold(request);
    ensureDetected(app.db, householdId, app.now(), today());
    return commitments(app.db, householdId, today());
  });

  app.get('/api/plaid/insights/pace', async (request) => {
    const { householdId } = requireHousehold(request);
    return pace(app.db, householdId, today());
  });
};

export default planning;
