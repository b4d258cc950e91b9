import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { categorySummaries, createCategory, deleteCategory, listCategories } from './categories.js';
import { createRule, deleteRule, listMerchants, listRules, moveRule } from './merchant-rules.js';
import { idParams } from '../../platform/schemas.js';
import {
  categoriesAnswer,
  createdAnswer,
  merchantsAnswer,
  moveBody,
  nameBody,
  ruleAnswer,
  ruleBody,
  rulesAnswer,
  summariesAnswer,
  type RuleBody,
} from './schemas.js';

/** Categories, the merchants in the household's transactions, and the rules that route them. */
const categories: FastifyPluginAsync = async (app) => {
  app.get('/api/plaid/categories', { schema: { response: { 200: categoriesAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return listCategories(app.db, householdId);
  });

  app.get('/api/plaid/categories/detail', { schema: { response: { 200: summariesAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return categorySummaries(app.db, householdId);
  });

  app.post<{ Body: { name: string } }>('/api/plaid/categories', { schema: { body: nameBody, response: { 200: createdAnswer } } }, async (request) => {
    const { householdId } = requireWriter(request);
    return createCategory(app.db, householdId, request.body.name, app.now());
  });

  app.delete<{ Body: { name: string } }>('/api/plaid/categories', { schema: { body: nameBody } }, async (request) => {
    const { householdId } = requireWriter(request);
    deleteCategory(app.db, householdId, request.body.name);
    return {};
  });

  app.get('/api/plaid/merchants', { schema: { response: { 200: merchantsAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return listMerchants(app.db, householdId);
  });

  app.get('/api/plaid/rules', { schema: { response: { 200: rulesAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return listRules(app.db, householdId);
  });

  app.post<{ Body: RuleBody }>(
    '/api/plaid/rules',
    { schema: { body: ruleBody, response: { 200: ruleAnswer } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return createRule(app.db, householdId, request.body, app.now());
    },
  );

  app.patch<{ Params: { id: string }; Body: { category: string } }>(
    '/api/plaid/rules/:id',
    { schema: { params: idParams, body: moveBody, response: { 200: ruleAnswer } } },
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
