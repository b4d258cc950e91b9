import type { FastifyInstance } from 'fastify';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSession, requireUser } from '../../src/auth/sessions.js';
import { findUserByEmail } from '../../src/auth/users.js';
import { startService, type RunningService } from '../support/helpers.js';

/** Routes that exist only in these tests, to exercise the shared conventions. */
function testRoutes(app: FastifyInstance) {
  app.post(
    '/api/test/echo',
    {
      schema: {
        querystring: { type: 'object', properties: { limit: { type: 'integer' } } },
        body: {
          type: 'object',
          required: ['name'],
          additionalProperties: false,
          properties: {
            name: { type: 'string', minLength: 1 },
            amountCents: { type: 'integer' },
            shared: { type: 'boolean' },
            role: { type: 'string', enum: ['MEMBER', 'VIEWER'] },
          },
        },
      },
    },
    async (request) => ({ body: request.body, query: request.query }),
  );
  app.post('/api/test/optional-body', async (request) => ({ received: request.body ?? null }));
  app.delete('/api/test/no-content', async (_request, reply) => reply.code(204).send());
  app.post('/api/test/accepted', async (_request, reply) => reply.code(202).send({ ignored: true }));
  app.get('/api/test/crash', async () => {
    throw new Error('database exploded at /secret/path');
  });
  app.get('/api/test/me', async (request) => {
    const { user } = requireUser(request);
    return { email: user.email };
  });
}

let service: RunningService;
beforeAll(async () => {
  service = await startService({ setup: testRoutes });
});
afterAll(async () => {
  await service.close();
});

function post(path: string, body: string, headers: Record<string, string> = { 'content-type': 'application/json' }) {
  return fetch(service.url + path, { method: 'POST', headers, body });
}

describe('answers', () => {
  it('reports health', async () => {
    const res = await fetch(`${service.url}/api/health`);
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({ status: 'ok' });
  });

  it('names an unknown route without its query string', async () => {
    const res = await fetch(`${service.url}/api/xyz?token=abc`);
    expect(res.status).toBe(404);
    expect(await res.json()).toEqual({ message: 'Not found: GET /api/xyz' });
  });

  it('sends 202 and 204 without a body or content type', async () => {
    for (const res of [
      await fetch(`${service.url}/api/test/no-content`, { method: 'DELETE' }),
      await post('/api/test/accepted', '{}'),
    ]) {
      expect([202, 204]).toContain(res.status);
      expect(res.headers.get('content-type')).toBeNull();
      expect(await res.text()).toBe('');
    }
  });

  it('hides unexpected errors behind "Internal error."', async () => {
    const res = await fetch(`${service.url}/api/test/crash`);
    expect(res.status).toBe(500);
    const text = await res.text();
    expect(JSON.parse(text)).toEqual({ message: 'Internal error.' });
    expect(text).not.toContain('secret');
  });
});

describe('request bodies', () => {
  it.each([
    ['malformed JSON', '{"name": "Rent",', 400, 'Malformed JSON body.'],
    ['a number for a text', '{"name": 5}', 400, 'name must be a text.'],
    ['a numeric text for an integer (no coercion)', '{"name": "Rent", "amountCents": "12"}', 400, 'amountCents must be an integer.'],
    ['a fraction for an integer', '{"name": "Rent", "amountCents": 1.5}', 400, 'amountCents must be an integer.'],
    ['a text for a yes/no', '{"name": "Rent", "shared": "true"}', 400, 'shared must be true or false.'],
    ['a value outside the allowed set', '{"name": "Rent", "role": "OWNER"}', 400, 'role must be one of MEMBER, VIEWER.'],
    ['a missing field', '{}', 400, 'name is required.'],
    ['a list instead of an object', '[]', 400, 'Request body must be an object.'],
    ['null', 'null', 400, 'Request body must be an object.'],
  ])('rejects %s with a clear message', async (_case, body, status, message) => {
    const res = await post('/api/test/echo', body);
    expect(res.status).toBe(status);
    expect(await res.json()).toEqual({ message });
  });

  it('ignores unknown fields and coerces query parameters', async () => {
    const res = await post('/api/test/echo?limit=5', JSON.stringify({ name: 'Rent', amountCents: -120000, admin: true, extra: { x: 1 } }));
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({ body: { name: 'Rent', amountCents: -120000 }, query: { limit: 5 } });

    const bad = await post('/api/test/echo?limit=five', '{"name": "Rent"}');
    expect(bad.status).toBe(400);
    expect(await bad.json()).toEqual({ message: 'Query parameter limit must be an integer.' });
  });

  it('takes an empty JSON body as no body', async () => {
    const res = await post('/api/test/optional-body', '');
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({ received: null });
  });

  it('refuses a body over the limit with 413', async () => {
    const res = await post('/api/test/optional-body', JSON.stringify({ blob: 'x'.repeat(1024 * 1024 + 1) }));
    expect(res.status).toBe(413);
    expect(await res.json()).toEqual({ message: 'Request body is too large.' });
  });
});

describe('cross-origin requests', () => {
  const preflight = (origin: string) =>
    fetch(`${service.url}/api/household`, {
      method: 'OPTIONS',
      headers: {
        origin,
        'access-control-request-method': 'PATCH',
        'access-control-request-headers': 'authorization,content-type,x-two-factor-token',
      },
    });

  it.each(['fenmor-app://localhost', 'http://127.0.0.1:4200', 'http://localhost:4200'])(
    'lets %s call with credentials and read the token headers',
    async (origin) => {
      const res = await preflight(origin);
      expect(res.status).toBe(204);
      expect(res.headers.get('access-control-allow-origin')).toBe(origin);
      expect(res.headers.get('access-control-allow-credentials')).toBe('true');
      expect(res.headers.get('access-control-allow-methods')).toContain('PATCH');
      for (const header of ['authorization', 'content-type', 'x-two-factor-token']) {
        expect(res.headers.get('access-control-allow-headers')).toContain(header);
      }

      const get = await fetch(`${service.url}/api/health`, { headers: { origin } });
      expect(get.headers.get('access-control-allow-origin')).toBe(origin);
      expect(get.headers.get('access-control-expose-headers')?.split(/,\s*/).sort()).toEqual([
        'set-auth-token',
        'set-two-factor-token',
      ]);
    },
  );

  it('gives a foreign origin no access', async () => {
    const res = await preflight('https://evil.example');
    expect(res.headers.get('access-control-allow-origin')).toBeNull();
    const get = await fetch(`${service.url}/api/health`, { headers: { origin: 'https://evil.example' } });
    expect(get.headers.get('access-control-allow-origin')).toBeNull();
    expect(get.headers.get('access-control-allow-credentials')).toBeNull();
  });
});

describe('bearer sessions', () => {
  it('accepts a live session token and answers 401 otherwise', async () => {
    const db = service.app.db;
    const user = findUserByEmail(db, 'demo@fenmor.local')!;
    const live = createSession(db, user.id).token;
    const expired = createSession(db, user.id, { ttlMs: -1000 }).token;

    const me = (authorization?: string) =>
      fetch(`${service.url}/api/test/me`, { headers: authorization ? { authorization } : {} });

    const ok = await me(`Bearer ${live}`);
    expect(ok.status).toBe(200);
    expect(await ok.json()).toEqual({ email: 'demo@fenmor.local' });

    for (const authorization of [undefined, `Bearer ${expired}`, 'Bearer not-a-real-token', `Basic ${live}`, live]) {
      const res = await me(authorization);
      expect(res.status, String(authorization)).toBe(401);
      expect(await res.json()).toEqual({ message: 'Not signed in.' });
    }
  });
});
