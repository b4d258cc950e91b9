import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { categorySummaries, createCategory, deleteCategory, listCategories } from './categories.js';
import { createRule, deleteRule, listMerchants, listRules, moveRule } from './merchant-rules.js';
import { idParams } from '../../platform/schemas.js';

const nameBody = {
  type: 'object',
  required: ['name'],
  additionalProperties: false,
  properties: { name: { type: 'string', maxLength: 200 } },
} as const;

const ruleBody = {
  type: 'object',
  required: ['merchantKey', 'label', 'category'],
  additionalProperties: false,
  properties: {
    merchantKey: { type: 'string', minLength: 1, maxLength: 200 },
    label: { type: 'string', maxLength: 200 },
    category: { type: 'string', maxLength: 200 },
  },
} as const;

const moveBody = {
  type: 'object',
  required: ['category'],
  additionalProperties: false,
  properties: { category: { type: 'string', maxLength: 200 } },
} as const;

/** Categories, the merchants in the household's transactions, and the rules that route them. */
const categories: FastifyPluginAsync = async (app) => {
  app.get('/api/plaid/categories', async (request) => {
    const { householdId } = requireHousehold(request);
    return listCategories(app.db, householdId);
  });

  app.get('/api/plaid/categories/detail', async (request) => {
    const { householdId } = requireHousehold(request);
    return categorySummaries(app.db, householdId);
  });

  app.post<{ Body: { name: string } }>('/api/plaid/categories', { schema: { body: nameBody } }, async (request) => {
    const { householdId } = requireWriter(request);
    return createCategory(app.db, householdId, request.body.name, app.now());
  });

  app.delete<{ Body: { name: string } }>('/api/plaid/categories', { schema: { body: nameBody } }, async (request) => {
    const { householdId } = requireWriter(request);
    deleteCategory(app.db, householdId, request.body.name);
    return {};
  });

  app.get('/api/plaid/merchants', async (request) => {
    const { householdId } = requireHousehold(request);
    return listMerchants(app.db, householdId);
  });

  app.get('/api/plaid/rules', async (request) => {
    const { householdId } = requireHousehold(request);
    return listRules(app.db, householdId);
  });

  app.post<{ Body: { merchantKey: string; label: string; category: string } }>(
    '/api/plaid/rules',
    { schema: { body: ruleBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return createRule(app.db, householdId, request.body, app.now());
    },
  );

  app.patch<{ Params: { id: string }; Body: { category: string } }>(
    '/api/plaid/rules/:id',
    { schema: { params: idParams, body: moveBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return moveRule(app.db, householdId, request.params.id, request.body.category, app.now());
    },
  );

  app.delete<{ Params: { id: string } }>('/api/plaid/rules/:id', { schema: { params: idParams } }, async (request) => {
    const { householdId } = requireWriter(request);
    deleteRule(app.db, householdId, request.params.id);
    return {};
  });
};

export default categories;
