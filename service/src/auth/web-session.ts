import type { FastifyInstance, FastifyRequest } from 'fastify';
import { parseCookies, serializeCookie } from '../platform/cookies.js';
import { SESSION_TTL_MS } from './sessions.js';

/**
 * The session of the browser build, which this service serves from its own origin: the token
 * travels in an HttpOnly, SameSite=Strict cookie that page scripts cannot read, instead of the
 * "set-auth-token" header. Only requests the browser marks as coming from this very origin
 * (Sec-Fetch-Site: same-origin) use or get the cookie, so no other page, not even one on another
 * loopback port, can act with it; every other caller keeps the bearer token.
 */

export const WEB_SESSION_COOKIE = 'fenmor_session';

function fromOwnPage(request: FastifyRequest): boolean {
  return request.headers['sec-fetch-site'] === 'same-origin';
}

export function registerWebSession(app: FastifyInstance): void {
  app.addHook('onRequest', async (request) => {
    if (request.sessionToken !== null || !fromOwnPage(request)) return;
    const token = parseCookies(request.headers.cookie).get(WEB_SESSION_COOKIE);
    if (token) request.sessionToken = token;
  });

  app.addHook('onSend', async (request, reply, payload) => {
    if (!fromOwnPage(request)) return payload;
    const cookie = (value: string, maxAgeMs: number) =>
      serializeCookie(WEB_SESSION_COOKIE, value, {
        path: '/',
        maxAgeSeconds: maxAgeMs / 1000,
        expires: new Date(app.now() + maxAgeMs),
        httpOnly: true,
        sameSite: 'Strict',
      });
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
