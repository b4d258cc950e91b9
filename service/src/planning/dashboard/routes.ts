import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { ensureDetected } from '../recurring/storage.js';
import { netWorthHistory } from './history.js';
import { cashFlowAnswer, commitmentsAnswer, historyAnswer, historyQuery, paceAnswer, type HistoryRange } from './schemas.js';
import { cashFlow, commitments, pace } from './storage.js';

/** The net-worth history and the dashboard's insights. */
const dashboard: FastifyPluginAsync = async (app) => {
  const today = () => localDay(app.now());

  app.get<{ Querystring: { range?: HistoryRange } }>(
    '/api/plaid/balances/history',
    { schema: { querystring: historyQuery, response: { 200: historyAnswer } } },
    async (request) => {
      const { householdId } = requireHousehold(request);
      return netWorthHistory(app.db, householdId, request.query.range ?? '1m', today());
    },
  );

  app.get('/api/plaid/insights/cash-flow', { schema: { response: { 200: cashFlowAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return cashFlow(app.db, householdId, today());
  });

  app.get('/api/plaid/insights/commitments', { schema: { response: { 200: commitmentsAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    ensureDetected(app.db, householdId, app.now(), today());
    return commitments(app.db, householdId, today());
  });

  app.get('/api/plaid/insights/pace', { schema: { response: { 200: paceAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return pace(app.db, householdId, today());
  });
};

export default dashboard;
