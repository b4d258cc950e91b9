import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { isCalendarDay, listDebts, savePlan, updateLinkedLiability } from './storage.js';
import { debtParams, debtsAnswer, liabilityBody, planBody, type LiabilityFields, type PlanSettings } from './schemas.js';

/** Debts with their liability details, and the household's payoff plan. */
const debts: FastifyPluginAsync = async (app) => {
  app.get('/api/plaid/debts', { schema: { response: { 200: debtsAnswer } } }, async (request) => {
    const { householdId, role } = requireHousehold(request);
    return listDebts(app.db, householdId, localDay(app.now()), role !== 'VIEWER');
  });

  app.put<{ Body: PlanSettings }>('/api/plaid/debts/plan', { schema: { body: planBody, response: { 200: debtsAnswer } } }, async (request) => {
    const { householdId } = requireWriter(request);
    savePlan(app.db, householdId, request.body, new Date(app.now()).toISOString());
    return listDebts(app.db, householdId, localDay(app.now()), true);
  });

  app.patch<{ Params: { accountId: string }; Body: LiabilityFields }>(
    '/api/plaid/debts/:accountId/liability',
    { schema: { params: debtParams, body: liabilityBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      const { nextDueDate, expectedPayoffDate } = request.body;
      if (nextDueDate !== null && !isCalendarDay(nextDueDate)) throw new HttpError(400, 'Enter a valid next due date.');
      if (expectedPayoffDate !== null && !isCalendarDay(expectedPayoffDate)) {
        throw new HttpError(400, 'Enter a valid expected payoff date.');
      }
      updateLinkedLiability(app.db, householdId, request.params.accountId, request.body);
      return {};
    },
  );
};

export default debts;
