import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { addDays, localDay } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { detectHouseholdStreams, ensureDetected, listStreams, setFlagDismissed, setLifecycle, streamDetail, totalsOf } from './storage.js';
import { dismissBody, flagParams, lifecycleBody, recurringListAnswer, streamDetailAnswer, type LifecycleChange } from './schemas.js';
import { idParams } from '../../platform/schemas.js';

/** A real calendar day ("2026-02-30" is not one). */
function requireDay(day: string | null | undefined, field: string): void {
  if (day !== null && day !== undefined && addDays(day, 0) !== day) throw new HttpError(400, `${field} is not a calendar day.`);
}

/** Recurring streams: the list, one stream's charges, re-detection, lifecycle marks and flags. */
const recurring: FastifyPluginAsync = async (app) => {
  const today = () => localDay(app.now());

  app.get('/api/plaid/recurring', { schema: { response: { 200: recurringListAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    ensureDetected(app.db, householdId, app.now(), today());
    const streams = listStreams(app.db, householdId, today());
    return { streams, totals: totalsOf(streams), today: today() };
  });

  app.get<{ Params: { id: string } }>('/api/plaid/recurring/:id', { schema: { params: idParams, response: { 200: streamDetailAnswer } } }, async (request) => {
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
    { schema: { params: idParams, body: lifecycleBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      requireDay(request.body.cancelEffective, 'cancelEffective');
      setLifecycle(app.db, householdId, request.params.id, request.body, app.now());
      return {};
    },
  );

  app.post<{ Params: { id: string }; Body: { flag: string } }>(
    '/api/plaid/recurring/:id/dismiss',
    { schema: { params: idParams, body: dismissBody } },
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
};

export default recurring;
