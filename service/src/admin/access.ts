import type { FastifyInstance, FastifyRequest } from 'fastify';
import { lookupSession, requireUser, type SignedIn } from '../auth/sessions.js';
import type { ErrorBody } from '../platform/errors.js';
import { HttpError } from '../platform/errors.js';
import { pathOf } from '../platform/request-path.js';

export const STAFF_ONLY_MESSAGE = 'This is for Fenmor staff only.';
export const STAFF_TWO_FACTOR_MESSAGE = 'Staff tools need two-factor authentication on your account.';
export const VIEWING_AS_USER_MESSAGE = 'You are viewing this account as staff, read-only: nothing can be changed.';

/**
 * The signed-in staff member of a request: 401 without a session; 403 for anyone whose role is
 * not "admin", for an admin without two-step sign-in, and for a session opened to view an account
 * (staff act from their own session only).
 */
export function requireAdmin(request: FastifyRequest): SignedIn {
  const signedIn = requireUser(request);
  if (signedIn.user.role !== 'admin' || signedIn.session.impersonatedBy) throw new HttpError(403, STAFF_ONLY_MESSAGE);
  if (!signedIn.user.twoFactorEnabled) throw new HttpError(403, STAFF_TWO_FACTOR_MESSAGE, 'TWO_FACTOR_REQUIRED');
  return signedIn;
}

const staff = new WeakMap<FastifyRequest, SignedIn>();

/**
 * Guards every route of a plugin (except the paths in `open`) with `requireAdmin`, before its
 * request is validated: whoever is not staff learns nothing from the answer to a malformed one.
 */
export function guardStaffRoutes(app: FastifyInstance, open: ReadonlySet<string> = new Set()): void {
  app.addHook('preValidation', async (request) => {
    if (open.has(request.routeOptions.url ?? '')) return;
    staff.set(request, requireAdmin(request));
  });
}

/** The staff member a guarded route's request was made by. */
export function staffOf(request: FastifyRequest): SignedIn {
  const signedIn = staff.get(request);
  if (!signedIn) throw new Error(`The route ${request.routeOptions.url ?? ''} is not guarded for staff.`);
  return signedIn;
}

const MUTATING = new Set(['POST', 'PUT', 'PATCH', 'DELETE']);

/** The calls a session opened to view an account may still make, to end it. */
export const STOP_VIEWING_PATHS: ReadonlySet<string> = new Set(['/api/auth/admin/stop-impersonating', '/api/auth/sign-out']);

/**
 * A session staff opened to view an account is read-only everywhere: every change it asks for is
 * refused before any route runs, whatever the route; only ending the view is let through.
 */
export function registerReadOnlyViewing(app: FastifyInstance): void {
  app.addHook('onRequest', async (request, reply) => {
    if (!MUTATING.has(request.method) || request.sessionToken === null) return;
    if (STOP_VIEWING_PATHS.has(pathOf(request.url))) return;
    const signedIn = lookupSession(app.db, request.sessionToken, app.now(), request.sessionKind);
    if (!signedIn?.session.impersonatedBy) return;
    return reply.code(403).send({ message: VIEWING_AS_USER_MESSAGE, code: 'IMPERSONATION_READ_ONLY' } satisfies ErrorBody);
  });
}
