import type { IncomingMessage } from 'node:http';
import type { FastifyInstance } from 'fastify';
import { Server, type Socket } from 'socket.io';
import { lookupSession, type SessionKind } from '../auth/sessions.js';
import { WEB_SESSION_COOKIE, pageSecretMatches } from '../auth/web-session.js';
import { allowedHostsFor } from '../platform/config.js';
import { cookieValues } from '../platform/cookies.js';
import type { Notification } from './schemas.js';

export const FEED_PATH = '/api/notifications/socket';

/** What the feed sends: a whole notification, or a bare signal that the list changed. */
export type FeedEvent = Notification | { changed: true };

export interface NotificationFeed {
  /** Sends an event to every open socket of the member whose session is still valid. */
  deliver(userId: string, event: FeedEvent): void;
}

// One feed per running service, reached from any plugin (plugins see encapsulated instances,
// all of which share the one HTTP server).
const feeds = new WeakMap<object, NotificationFeed>();

export function feedOf(app: FastifyInstance): NotificationFeed | undefined {
  return feeds.get(app.server);
}

interface SocketData {
  token: string;
  kind: SessionKind;
  userId: string;
}

function portOf(app: FastifyInstance): number {
  const address = app.server.address();
  return typeof address === 'object' && address ? address.port : app.serviceConfig.port;
}

/** The page is on this service's own origin: the origin it sent names the host it asked for. */
function fromOwnOrigin(request: IncomingMessage): boolean {
  const origin = request.headers.origin;
  if (origin === undefined) return request.headers['sec-fetch-site'] === 'same-origin';
  try {
    return new URL(origin).host === request.headers.host?.toLowerCase();
  } catch {
    return false;
  }
}

/**
 * The live feed, on the service's own port. Socket.IO answers its path before Fastify's hooks
 * run, so the service's rules are applied here again: only its own `Host`, only the API's page
 * origins (or its own), and a socket joins only with a valid session: the bearer token sent as
 * the handshake's `token`, or the browser build's cookie from the service's own origin with its
 * page's secret as the handshake's `sessionSecret`.
 */
export function attachFeed(app: FastifyInstance): NotificationFeed {
  const config = app.serviceConfig;
  const allowedOrigins = new Set(config.allowedOrigins);
  const originAllowed = (request: IncomingMessage) => {
    const origin = request.headers.origin;
    return origin === undefined || allowedOrigins.has(origin) || fromOwnOrigin(request);
  };

  const io = new Server(app.server, {
    path: FEED_PATH,
    serveClient: false,
    transports: ['polling', 'websocket'],
    maxHttpBufferSize: 16 * 1024,
    cors: {
      origin: (origin, callback) => callback(null, origin !== undefined && allowedOrigins.has(origin)),
      credentials: true,
    },
    allowRequest: (request, callback) => {
      const host = request.headers.host?.toLowerCase();
      const ownHost = host !== undefined && allowedHostsFor(config, portOf(app)).has(host);
      callback(null, ownHost && originAllowed(request));
    },
  });

  io.use((socket, next) => {
    const auth = socket.handshake.auth as { token?: unknown; sessionSecret?: unknown };
    let token = typeof auth.token === 'string' && auth.token !== '' ? auth.token : null;
    let kind: SessionKind = 'bearer';
    if (token === null && fromOwnOrigin(socket.request)) {
      const cookies = cookieValues(socket.request.headers.cookie, WEB_SESSION_COOKIE);
      if (cookies.length === 1 && pageSecretMatches(app.db, cookies[0]!, auth.sessionSecret)) {
        token = cookies[0]!;
        kind = 'cookie';
      }
    }
    const signedIn = lookupSession(app.db, token, app.now(), kind);
    if (!signedIn || token === null) {
      next(new Error('Not signed in.'));
      return;
    }
    (socket.data as SocketData) = { token, kind, userId: signedIn.user.id };
    void socket.join(roomOf(signedIn.user.id));
    next();
  });
  // Nothing a page sends is listened to.

  const feed: NotificationFeed = {
    deliver(userId, event) {
      const ids = io.sockets.adapter.rooms.get(roomOf(userId));
      if (!ids) return;
      const valid = new Map<string, boolean>();
      for (const id of ids) {
        const socket: Socket | undefined = io.sockets.sockets.get(id);
        if (!socket) continue;
        const { token, kind } = socket.data as SocketData;
        let ok = valid.get(token);
        if (ok === undefined) {
          // A session that ended (sign-out, expiry) since the socket joined gets nothing more.
          ok = lookupSession(app.db, token, app.now(), kind)?.user.id === userId;
          valid.set(token, ok);
        }
        if (ok) socket.emit('notification', event);
        else socket.disconnect(true);
      }
    },
  };
  feeds.set(app.server, feed);

  app.addHook('preClose', async () => {
    io.disconnectSockets(true);
    io.engine.close();
  });
  return feed;
}

function roomOf(userId: string): string {
  return `user:${userId}`;
}
