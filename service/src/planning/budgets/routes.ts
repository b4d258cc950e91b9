import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { budgetsMonth, LIMIT_MAX_CENTS, MONTH_PATTERN, setBudget } from './storage.js';

const monthQuery = {
  type: 'object',
  properties: { month: { type: 'string', pattern: MONTH_PATTERN } },
} as const;

const budgetBody = {
  type: 'object',
  additionalProperties: false,
  required: ['category', 'month', 'limitCents'],
  properties: {
    category: { type: 'string', minLength: 1, maxLength: 200 },
    month: { type: 'string', pattern: MONTH_PATTERN },
    limitCents: { type: ['integer', 'null'], minimum: 1, maximum: LIMIT_MAX_CENTS },
  },
} as const;

/** Monthly category limits with what was spent against them. */
const budgets: FastifyPluginAsync = async (app) => {
  app.get<{ Querystring: { month?: string } }>('/api/plaid/budgets', { schema: { querystring: monthQuery } }, async (request) => {
    const { householdId } = requireHousehold(request);
    const today = localDay(app.now());
    return budgetsMonth(app.db, householdId, request.query.month ?? today.slice(0, 7), today);
  });

  app.put<{ Body: { category: string; month: string; limitCents: number | null } }>(
    '/api/plaid/budgets',
    { schema: { body: budgetBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      const now = app.now();
      setBudget(app.db, householdId, request.body, now);
      return budgetsMonth(app.db, householdId, request.body.month, localDay(now));
    },
  );
};

export default budgets;
