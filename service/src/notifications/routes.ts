import type { FastifyPluginAsync } from 'fastify';
import { HttpError } from '../platform/errors.js';
import { lookupSession, requireUser } from '../auth/sessions.js';
import { checkBudgets, sweep } from './events.js';
import { attachFeed } from './feed.js';
import { seedDemoNotifications } from './demo.js';
import type { Group, Preference } from './kinds.js';
import {
  emptyAnswerSchema,
  listAnswerSchema,
  listQuerySchema,
  notificationSchema,
  preferencesSchema,
  readBodySchema,
} from './schemas.js';
import { DEFAULT_PAGE_SIZE, findNotification, listNotifications, markAllRead, markRead, preferencesOf, savePreferences } from './storage.js';

/** How often the day's checks (bills coming up, a new month's budgets) run. */
export const SWEEP_INTERVAL_MS = 15 * 60 * 1000;

/** Writes that cannot change what was spent this month, so no budget is checked after them. */
const NOT_SPENDING = /^\/api\/(notifications|auth|signup|dev)(\/|$)/;

const notifications: FastifyPluginAsync = async (app) => {
  attachFeed(app);

  app.get<{ Querystring: { unread?: string; group?: Group; cursor?: string; limit?: number } }>(
    '/api/notifications',
    { schema: { querystring: listQuerySchema, response: { 200: listAnswerSchema } } },
    async (request) => {
      const { user } = requireUser(request);
      const { unread, group, cursor, limit } = request.query;
      return listNotifications(app.db, user.id, {
        unreadOnly: unread === '1' || unread === 'true',
        group: group ?? null,
        cursor: cursor === undefined ? null : Number(cursor),
        limit: limit ?? DEFAULT_PAGE_SIZE,
      });
    },
  );

  app.get('/api/notifications/preferences', { schema: { response: { 200: preferencesSchema } } }, async (request) => {
    const { user } = requireUser(request);
    return { rows: preferencesOf(app.db, user.id) };
  });

  app.put<{ Body: { rows: Preference[] } }>(
    '/api/notifications/preferences',
    { schema: { body: preferencesSchema, response: { 200: preferencesSchema } } },
    async (request) => {
      const { user } = requireUser(request);
      return { rows: savePreferences(app.db, user.id, request.body.rows) };
    },
  );

  app.post<{ Body: { ids: string[] } }>(
    '/api/notifications/read',
    { schema: { body: readBodySchema, response: { 200: emptyAnswerSchema } } },
    async (request) => {
      const { user } = requireUser(request);
      markRead(app.db, user.id, request.body.ids, app.now());
      return {};
    },
  );

  app.post('/api/notifications/read-all', { schema: { response: { 200: emptyAnswerSchema } } }, async (request) => {
    const { user } = requireUser(request);
    markAllRead(app.db, user.id, app.now());
    return {};
  });

  app.get<{ Params: { id: string } }>(
    '/api/notifications/:id',
    {
      schema: {
        params: { type: 'object', required: ['id'], properties: { id: { type: 'string', maxLength: 100 } } },
        response: { 200: notificationSchema },
      },
    },
    async (request) => {
      const { user } = requireUser(request);
      const found = findNotification(app.db, user.id, request.params.id);
      if (!found) throw new HttpError(404, 'That notification does not exist.');
      return found;
    },
  );

  // A change that succeeded may have moved this month's spending past a budget's warning share or
  // its limit (a sync, a recorded or recategorised transaction, a split, a lower limit): the
  // household's budgets are checked before the answer goes out.
  app.addHook('onSend', async (request, reply, payload) => {
    if (request.method === 'GET' || request.method === 'HEAD' || request.method === 'OPTIONS') return payload;
    if (reply.statusCode >= 300 || NOT_SPENDING.test(request.url)) return payload;
    const signedIn = lookupSession(app.db, request.sessionToken, app.now());
    if (!signedIn) return payload;
    const membership = app.db.prepare('SELECT household_id FROM household_members WHERE user_id = ?').pluck().get(signedIn.user.id) as
      | string
      | undefined;
    if (membership) checkBudgets(app, membership);
    return payload;
  });

  if (app.demoSeeded) seedDemoNotifications(app);
  const runSweep = () => {
    if (!app.db.open) return;
    try {
      sweep(app);
    } catch (error) {
      app.log.warn({ err: error }, 'notification checks failed');
    }
  };
  runSweep();
  const timer = setInterval(runSweep, SWEEP_INTERVAL_MS);
  timer.unref();
  app.addHook('onClose', async () => clearInterval(timer));
};

// The budget check after writes holds for every route of the service, not only these.
(notifications as unknown as Record<symbol, boolean>)[Symbol.for('skip-override')] = true;

export default notifications;
