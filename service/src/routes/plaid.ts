import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../access.js';
import { HttpError } from '../errors.js';
import { assertSyncable, deleteItem, itemAccounts, listItems, requireItem } from '../items.js';
import { createLinkSession, findLinkSession, statusOf } from '../link-sessions.js';
import { localDay } from '../days.js';
import { redetectIfDetected } from '../planning/streams.js';
import { resyncItem, syncItem } from '../transactions.js';

const itemParams = {
  type: 'object',
  required: ['id'],
  properties: { id: { type: 'string', maxLength: 100 } },
} as const;

const newLinkBody = {
  type: ['object', 'null'],
  additionalProperties: false,
  properties: { hosted: { type: 'boolean' } },
} as const;

const relinkBody = {
  type: ['object', 'null'],
  additionalProperties: false,
  properties: { accountSelection: { type: 'boolean' }, hosted: { type: 'boolean' } },
} as const;

/** Linked institutions: listing, sync, full resync, disconnect, and the bank-link sessions. */
const plaid: FastifyPluginAsync = async (app) => {
  /** The hosted link page of a token, on the service's own origin (never the request's Host). */
  const hostedLinkUrl = (token: string) => `${app.publicOrigin()}/link/${token}`;

  app.get('/api/plaid/items', async (request) => {
    const { householdId } = requireHousehold(request);
    return listItems(app.db, householdId);
  });

  app.post<{ Params: { id: string } }>('/api/plaid/items/:id/sync', { schema: { params: itemParams } }, async (request) => {
    const { householdId } = requireWriter(request);
    const item = requireItem(app.db, householdId, request.params.id);
    assertSyncable(item);
    syncItem(app.db, item, itemAccounts(app.db, item.id), app.now());
    redetectIfDetected(app.db, householdId, app.now(), localDay(app.now()));
    return {};
  });

  app.post<{ Params: { id: string } }>('/api/plaid/items/:id/resync', { schema: { params: itemParams } }, async (request) => {
    const { householdId } = requireWriter(request);
    const item = requireItem(app.db, householdId, request.params.id);
    assertSyncable(item);
    resyncItem(app.db, item, itemAccounts(app.db, item.id), app.now());
    redetectIfDetected(app.db, householdId, app.now(), localDay(app.now()));
    return {};
  });

  app.delete<{ Params: { id: string } }>('/api/plaid/items/:id', { schema: { params: itemParams } }, async (request) => {
    const { householdId } = requireWriter(request);
    const item = requireItem(app.db, householdId, request.params.id);
    deleteItem(app.db, item.id);
    return {};
  });

  app.post('/api/plaid/link-token', { schema: { body: newLinkBody } }, async (request) => {
    const { householdId, user } = requireWriter(request);
    const linkToken = createLinkSession(app.db, { householdId, userId: user.id, kind: 'new' }, app.now());
    return { linkToken, hostedLinkUrl: hostedLinkUrl(linkToken) };
  });

  app.post<{ Params: { id: string }; Body: { accountSelection?: boolean } | null }>(
    '/api/plaid/items/:id/link-token',
    { schema: { params: itemParams, body: relinkBody } },
    async (request) => {
      const { householdId, user } = requireWriter(request);
      const item = requireItem(app.db, householdId, request.params.id);
      const linkToken = createLinkSession(
        app.db,
        {
          householdId,
          userId: user.id,
          kind: 'relink',
          itemId: item.id,
          accountSelection: request.body?.accountSelection === true,
        },
        app.now(),
      );
      return { linkToken, hostedLinkUrl: hostedLinkUrl(linkToken) };
    },
  );

  app.get<{ Params: { linkToken: string } }>(
    '/api/plaid/link-sessions/:linkToken',
    { schema: { params: { type: 'object', required: ['linkToken'], properties: { linkToken: { type: 'string', maxLength: 200 } } } } },
    async (request) => {
      const { householdId } = requireHousehold(request);
      const session = findLinkSession(app.db, request.params.linkToken);
      if (!session || session.household_id !== householdId) throw new HttpError(404, 'Link session not found.');
      return { status: statusOf(session, app.now()) };
    },
  );
};

export default plaid;
