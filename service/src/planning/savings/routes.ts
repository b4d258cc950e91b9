import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { isCalendarDay, localDay } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { freeText } from '../../platform/text.js';
import { addGoal, deleteGoal, reorderGoals, savingsOf, setPool, updateGoal } from './storage.js';
import { goalBody, goalParams, MAX_GOAL_NAME, orderBody, poolBody, savingsAnswer, type GoalFields } from './schemas.js';

/** The goal as stored: the name trimmed and checked, the date a real calendar day. */
function goalFields(body: GoalFields): GoalFields {
  const name = freeText(body.name, { label: 'Goal names', max: MAX_GOAL_NAME, required: 'Give the goal a name.' });
  if (body.targetDate !== null && !isCalendarDay(body.targetDate)) throw new HttpError(400, 'Enter a valid target date.');
  return { name, targetCents: body.targetCents, targetDate: body.targetDate };
}

const ok = { 200: savingsAnswer };

/** Savings goals and the pool of accounts they draw from; every call answers the whole savings. */
const savings: FastifyPluginAsync = async (app) => {
  const answer = (householdId: string) => savingsOf(app.db, householdId, localDay(app.now()));

  app.get('/api/plaid/savings', { schema: { response: ok } }, async (request) => answer(requireHousehold(request).householdId));

  app.post<{ Body: GoalFields }>('/api/plaid/savings/goals', { schema: { body: goalBody, response: ok } }, async (request) => {
    const { householdId } = requireWriter(request);
    addGoal(app.db, householdId, goalFields(request.body), app.now());
    return answer(householdId);
  });

  app.put<{ Body: { ids: string[] } }>('/api/plaid/savings/goals/order', { schema: { body: orderBody, response: ok } }, async (request) => {
    const { householdId } = requireWriter(request);
    reorderGoals(app.db, householdId, request.body.ids);
    return answer(householdId);
  });

  app.patch<{ Params: { id: string }; Body: GoalFields }>(
    '/api/plaid/savings/goals/:id',
    { schema: { params: goalParams, body: goalBody, response: ok } },
    async (request) => {
      const { householdId } = requireWriter(request);
      updateGoal(app.db, householdId, request.params.id, goalFields(request.body));
      return answer(householdId);
    },
  );

  app.delete<{ Params: { id: string } }>('/api/plaid/savings/goals/:id', { schema: { params: goalParams, response: ok } }, async (request) => {
    const { householdId } = requireWriter(request);
    deleteGoal(app.db, householdId, request.params.id);
    return answer(householdId);
  });

  app.put<{ Body: { accountIds: string[] } }>('/api/plaid/savings/pool', { schema: { body: poolBody, response: ok } }, async (request) => {
    const { householdId } = requireWriter(request);
    setPool(app.db, householdId, request.body.accountIds);
    return answer(householdId);
  });
};

export default savings;
