import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { ensureDetected } from '../recurring/storage.js';
import { netWorthHistory, type HistoryRange } from './history.js';
import { cashFlow, commitments, pace } from './storage.js';

const historyQuery = {
  type: 'object',
  properties: { range: { type: 'string', enum: ['1m', '3m', '1y', 'all'] } },
} as const;

/** The net-worth history and the dashboard's insights. */
const dashboard: FastifyPluginAsync = async (app) => {
  const today = () => localDay(app.now());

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

export default dashboard;
