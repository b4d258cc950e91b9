import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { cookieValues, serializeCookie } from '../platform/cookies.js';
import type { ErrorBody } from '../platform/errors.js';
import { SESSION_TTL_MS, type SessionKind } from './sessions.js';

/**
 * The session of the browser build, which this service serves from its own origin: the token
 * travels in an HttpOnly, SameSite=Strict cookie that page scripts cannot read, instead of the
 * "set-auth-token" header. A session opened this way is a cookie session: its token is accepted
 * only as this cookie and never as a bearer token, and the cookie is read only from requests with
 * a same-origin signal (below). Browsers send the cookie to every port of the same host, so a
 * server on another loopback port that the browser visits does see its value; a page there cannot
 * act with it (its requests are not same-origin) nor hand it over as a bearer token. A request
 * with more than one such cookie (one planted beside ours at another path or domain) is refused
 * and every copy it may have sent is cleared.
 */

export const WEB_SESSION_COOKIE = 'fenmor_session';

/**
 * True for requests the browser marks as coming from the service's own origin: Sec-Fetch-Site
 * "same-origin", or, from a browser that does not send that header, an Origin equal to the
 * service's own.
 */
export function fromOwnPage(request: FastifyRequest): boolean {
  const site = request.headers['sec-fetch-site'];
  if (site !== undefined) return site === 'same-origin';
  return request.headers.origin !== undefined && request.headers.origin === request.server.publicOrigin();
}

/** The kind of session a sign-in by this request opens. */
export function newSessionKind(request: FastifyRequest): SessionKind {
  return (request.sessionToken === null || request.sessionKind === 'cookie') && fromOwnPage(request) ? 'cookie' : 'bearer';
}

const TWO_SESSIONS: ErrorBody = { message: 'Your session could not be read. Sign in again.' };

export function registerWebSession(app: FastifyInstance): void {
  const cookie = (value: string, maxAgeMs: number, path = '/', domain?: string) =>
    serializeCookie(WEB_SESSION_COOKIE, value, {
      path,
      domain,
      maxAgeSeconds: maxAgeMs / 1000,
      expires: new Date(app.now() + maxAgeMs),
      httpOnly: true,
      sameSite: 'Strict',
    });

  /**
   * Expired copies for every path a cookie sent with a request to `url` may have (each leading
   * part of its path), host-only and for the service's host name.
   */
  function clearEveryCopy(url: string): string[] {
    const path = url.split(/[?#]/)[0]!;
    const paths = new Set(['/']);
    for (let end = path.indexOf('/', 1); end !== -1; end = path.indexOf('/', end + 1)) {
      paths.add(path.slice(0, end));
      paths.add(path.slice(0, end + 1));
    }
    paths.add(path);
    const hostName = new URL(app.publicOrigin()).hostname;
    return [...paths].flatMap((each) => [cookie('', 0, each), cookie('', 0, each, hostName)]);
  }

  app.addHook('onRequest', async (request: FastifyRequest, reply: FastifyReply) => {
    // A bearer token comes first; the cookie is read only from the own page.
    if (request.sessionToken !== null || !fromOwnPage(request)) return;
    const tokens = cookieValues(request.headers.cookie, WEB_SESSION_COOKIE);
    if (tokens.length > 1) {
      return reply.code(401).header('cache-control', 'no-store').header('set-cookie', clearEveryCopy(request.url)).send(TWO_SESSIONS);
    }
    if (tokens[0]) {
      request.sessionToken = tokens[0];
      request.sessionKind = 'cookie';
    }
  });

  app.addHook('onSend', async (request, reply, payload) => {
    if (newSessionKind(request) !== 'cookie') return payload;
    const token = reply.getHeader('set-auth-token');
    if (typeof token === 'string' && token !== '') {
      reply.removeHeader('set-auth-token');
      reply.header('set-cookie', cookie(token, SESSION_TTL_MS));
    } else if (request.url.split('?')[0] === '/api/auth/sign-out') {
      reply.header('set-cookie', cookie('', 0));
    }
    return payload;
  });
}
