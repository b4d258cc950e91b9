import type { FastifyPluginAsync } from 'fastify';
import { HttpError } from '../platform/errors.js';
import { findHouseholdOf } from './households.js';
import { requireUser } from '../auth/sessions.js';

const household: FastifyPluginAsync = async (app) => {
  app.get('/api/household', async (request) => {
    const { user } = requireUser(request);
    const found = findHouseholdOf(app.db, user.id);
    if (!found) throw new HttpError(403, 'You are not a member of a household.');
    return found;
  });
};

export default household;
