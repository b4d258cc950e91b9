import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { HttpError } from '../../platform/errors.js';
import { requireItem } from '../accounts/linked-institutions.js';
import { createLinkSession, findLinkSession, statusOf } from './link-sessions.js';
import { idParams } from '../../platform/schemas.js';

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

/** Bank-link sessions: a link token for a new institution or a relink, and a session's status. */
const link: FastifyPluginAsync = async (app) => {
  /** The hosted link page of a token, on the service's own origin (never the request's Host). */
  const hostedLinkUrl = (token: string) => `${app.publicOrigin()}/link/${token}`;

  // The bank behind the link is a simulation: a household keeping its own money gets none of it.
  if (!app.serviceConfig.demo) {
    app.addHook('preHandler', async (request) => {
      if (request.method === 'POST' && /link-token$/.test(request.routeOptions.url ?? '')) {
        throw new HttpError(503, "Linking a bank isn't available on this service. Add a manual account and import your bank's files instead.");
      }
    });
  }

  app.post('/api/plaid/link-token', { schema: { body: newLinkBody } }, async (request) => {
    const { householdId, user } = requireWriter(request);
    const linkToken = createLinkSession(app.db, { householdId, userId: user.id, kind: 'new' }, app.now());
    return { linkToken, hostedLinkUrl: hostedLinkUrl(linkToken) };
  });

  app.post<{ Params: { id: string }; Body: { accountSelection?: boolean } | null }>(
    '/api/plaid/items/:id/link-token',
    { schema: { params: idParams, body: relinkBody } },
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

export default link;
