import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { budgetsMonth, setBudget } from './storage.js';
import { budgetBody, budgetsAnswer, monthQuery, type BudgetBody } from './schemas.js';

/** Monthly category limits with what was spent against them. */
const budgets: FastifyPluginAsync = async (app) => {
  app.get<{ Querystring: { month?: string } }>('/api/plaid/budgets', { schema: { querystring: monthQuery, response: { 200: budgetsAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    const today = localDay(app.now());
    return budgetsMonth(app.db, householdId, request.query.month ?? today.slice(0, 7), today);
  });

  app.put<{ Body: BudgetBody }>(
    '/api/plaid/budgets',
    { schema: { body: budgetBody, response: { 200: budgetsAnswer } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      const now = app.now();
      setBudget(app.db, householdId, request.body, now);
      return budgetsMonth(app.db, householdId, request.body.month, localDay(now));
    },
  );
};

export default budgets;
