import { randomBytes, timingSafeEqual } from 'node:crypto';
import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { cookieValues, serializeCookie } from '../platform/cookies.js';
import type { Db } from '../platform/db.js';
import type { ErrorBody } from '../platform/errors.js';
import { SESSION_TTL_MS, hashToken, type SessionKind } from './sessions.js';

/**
 * The session of the browser build, which this service serves from its own origin. It has two
 * halves: the token, in an HttpOnly, SameSite=Strict cookie that page scripts cannot read (instead
 * of the "set-auth-token" header), and a page secret, handed to the page in the
 * "set-session-secret" header when the cookie is set and sent back by the page in
 * "x-session-secret" with every request. A session opened this way is a cookie session: its token
 * is accepted only as this cookie and never as a bearer token, the cookie is read only from
 * requests with a same-origin signal (below), and only with the secret of the session it names.
 *
 * Browsers send the cookie to every port of the same host and let a server on any of them set
 * one of the same name. So a server on another loopback port that the browser visits does see
 * the cookie's value, but cannot use it (its requests are not same-origin, and it is no bearer
 * token); and a cookie it sets, beside ours or in its place, comes without the page's secret, so
 * it signs nobody in: the page is told to sign in again. A request with more than one such cookie
 * is refused and every copy it may have sent is cleared.
 */

export const WEB_SESSION_COOKIE = 'fenmor_session';
/** The request header with the page's secret, and the answer header that hands a new one out. */
export const PAGE_SECRET_HEADER = 'x-session-secret';
export const NEW_PAGE_SECRET_HEADER = 'set-session-secret';

/** True when `secret` is the page secret of the cookie session of `token`. */
export function pageSecretMatches(db: Db, token: string, secret: unknown): boolean {
  if (typeof secret !== 'string' || secret === '') return false;
  const row = db.prepare("SELECT page_secret_hash FROM sessions WHERE token_hash = ? AND kind = 'cookie'").get(hashToken(token)) as
    | { page_secret_hash: string | null }
    | undefined;
  if (!row?.page_secret_hash) return false;
  return timingSafeEqual(Buffer.from(row.page_secret_hash), Buffer.from(hashToken(secret)));
}

/** Gives the cookie session of `token` a new page secret, and answers it. */
function newPageSecret(db: Db, token: string): string {
  const secret = randomBytes(32).toString('base64url');
  db.prepare("UPDATE sessions SET page_secret_hash = ? WHERE token_hash = ? AND kind = 'cookie'").run(hashToken(secret), hashToken(token));
  return secret;
}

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
   * part of its path), host-only and for the service's host name; with `keepOwn`, all but the
   * host-only one at "/", where the session's own cookie lives.
   */
  function clearEveryCopy(url: string, keepOwn = false): string[] {
    const path = url.split(/[?#]/)[0]!;
    const paths = new Set(['/']);
    for (let end = path.indexOf('/', 1); end !== -1; end = path.indexOf('/', end + 1)) {
      paths.add(path.slice(0, end));
      paths.add(path.slice(0, end + 1));
    }
    paths.add(path);
    const hostName = new URL(app.publicOrigin()).hostname;
    return [...paths].flatMap((each) => [
      ...(keepOwn && each === '/' ? [] : [cookie('', 0, each)]),
      cookie('', 0, each, hostName),
    ]);
  }

  app.addHook('onRequest', async (request: FastifyRequest, reply: FastifyReply) => {
    // A bearer token comes first; the cookie is read only from the own page.
    if (request.sessionToken !== null || !fromOwnPage(request)) return;
    const tokens = cookieValues(request.headers.cookie, WEB_SESSION_COOKIE);
    if (tokens.length > 1) {
      return reply.code(401).header('cache-control', 'no-store').header('set-cookie', clearEveryCopy(request.url)).send(TWO_SESSIONS);
    }
    // A cookie without its page's secret (another port's, or one the page no longer holds the
    // secret of) signs nobody in.
    if (tokens[0] && pageSecretMatches(app.db, tokens[0], request.headers[PAGE_SECRET_HEADER])) {
      request.sessionToken = tokens[0];
      request.sessionKind = 'cookie';
    }
  });

  app.addHook('onSend', async (request, reply, payload) => {
    if (newSessionKind(request) !== 'cookie') return payload;
    const token = reply.getHeader('set-auth-token');
    if (typeof token === 'string' && token !== '') {
      reply.removeHeader('set-auth-token');
      if (token === request.sessionToken) {
        // The same session, renewed: the page keeps its secret.
        reply.header('set-cookie', cookie(token, SESSION_TTL_MS));
        return payload;
      }
      reply.header(NEW_PAGE_SECRET_HEADER, newPageSecret(app.db, token));
      // Copies another port left at this address's paths go, so they cannot stand beside the new one.
      reply.header('set-cookie', [...clearEveryCopy(request.url, true), cookie(token, SESSION_TTL_MS)]);
    } else if (request.url.split('?')[0] === '/api/auth/sign-out') {
      reply.header('set-cookie', cookie('', 0));
    }
    return payload;
  });
}
