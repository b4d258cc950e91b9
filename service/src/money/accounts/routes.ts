import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { assertSyncable, deleteItem, itemAccounts, listItems, requireItem } from './linked-institutions.js';
import { localDay } from '../../platform/days.js';
import { redetectIfDetected } from '../../planning/recurring/storage.js';
import { resyncItem, syncItem } from './sync.js';
import { idParams } from '../../platform/schemas.js';
import { itemsAnswer } from './schemas.js';
import { noteBankAttention } from '../../notifications/events.js';

/** Linked institutions: listing, sync, full resync, disconnect. */
const accounts: FastifyPluginAsync = async (app) => {
  app.get('/api/plaid/items', { schema: { response: { 200: itemsAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return listItems(app.db, householdId);
  });

  // A sync adds what the bank has new; a resync also takes its last 30 days again. Either way
  // only the item's accounts got new transactions, so only their streams can change.
  for (const [path, refresh] of [
    ['/api/plaid/items/:id/sync', syncItem],
    ['/api/plaid/items/:id/resync', resyncItem],
  ] as const) {
    app.post<{ Params: { id: string } }>(path, { schema: { params: idParams } }, async (request) => {
      const { householdId } = requireWriter(request);
      const item = requireItem(app.db, householdId, request.params.id);
      try {
        assertSyncable(item);
      } catch (error) {
        noteBankAttention(app, householdId, item);
        throw error;
      }
      const accounts = itemAccounts(app.db, item.id);
      refresh(app.db, item, accounts, app.now());
      redetectIfDetected(
        app.db,
        householdId,
        app.now(),
        localDay(app.now()),
        accounts.map((account) => account.id),
      );
      return {};
    });
  }

  app.delete<{ Params: { id: string } }>('/api/plaid/items/:id', { schema: { params: idParams } }, async (request) => {
    const { householdId } = requireWriter(request);
    const item = requireItem(app.db, householdId, request.params.id);
    deleteItem(app.db, item.id);
    return {};
  });
};

export default accounts;
