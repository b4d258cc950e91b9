import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { deleteManualAccount, listManualGroups, requireManualAccount } from './manual-accounts.js';
import { idParams } from '../../platform/schemas.js';
import { manualGroupsAnswer } from './schemas.js';

/** Manual accounts and assets, grouped by kind. */
const manual: FastifyPluginAsync = async (app) => {
  app.get('/api/plaid/manual/accounts', { schema: { response: { 200: manualGroupsAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return listManualGroups(app.db, householdId);
  });

  app.delete<{ Params: { id: string } }>(
    '/api/plaid/manual/accounts/:id',
    { schema: { params: idParams } },
    async (request) => {
      const { householdId } = requireWriter(request);
      const account = requireManualAccount(app.db, householdId, request.params.id);
      deleteManualAccount(app.db, account.id);
      return {};
    },
  );
};

export default manual;
