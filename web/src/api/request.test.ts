import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { startLocalService } from '../test/localService';
import {
  ApiError,
  apiRequest,
  clearToken,
  currentToken,
  isOffline,
  jsonRequest,
  onOfflineChange,
  OfflineError,
  ReadOnlyError,
  setReadOnlyReason,
  storeToken,
  UnauthorizedError,
} from '.';

let hangArrived: () => void = () => undefined;
let lateArrived: () => void = () => undefined;
let releaseLate: () => void = () => undefined;

const service = startLocalService((app) => {
  // Signed in only with the token "good-token" (the service reads it from the bearer header).
  app.get('/api/test/me', async (request, reply) =>
    request.sessionToken === 'good-token'
      ? { email: 'demo@fenmor.local' }
      : reply.code(401).send({ message: 'Not signed in.' }),
  );
  // A 401 that leaves once the test releases it.
  app.get('/api/test/late-401', async (_request, reply) => {
    await new Promise<void>((resolve) => {
      releaseLate = resolve;
      lateArrived();
    });
    return reply.code(401).send({ message: 'Not signed in.' });
  });
  app.delete('/api/test/items/:id', async (_request, reply) => reply.code(204).send());
  app.post('/api/test/accepted', async (_request, reply) => reply.code(202).send());
  app.get('/api/test/empty', async (_request, reply) => reply.code(200).send());
  app.get('/api/test/text', async (_request, reply) => reply.type('text/plain').send('fine'));
  app.route({
    method: ['POST', 'PUT', 'PATCH'],
    url: '/api/test/echo',
    handler: (request) => ({
      method: request.method,
      contentType: request.headers['content-type'] ?? null,
      body: request.body ?? null,
    }),
  });
  // Answers the status in the path with the raw body given in the query.
  app.get<{ Params: { status: string }; Querystring: { body?: string; type?: string } }>(
    '/api/test/answer/:status',
    async (request, reply) =>
      reply
        .code(Number(request.params.status))
        .type(request.query.type ?? 'application/json')
        .send(request.query.body ?? ''),
  );
  app.get('/api/test/crash', () => {
    throw new Error('database exploded');
  });
  app.post(
    '/api/test/validated',
    {
      schema: {
        body: { type: 'object', required: ['name'], properties: { name: { type: 'string' } } },
      },
    },
    () => ({ ok: true }),
  );
  // Never answers; the client has to give up.
  app.get('/api/test/hang', (_request, reply) => {
    reply.hijack();
    hangArrived();
  });
});

function answer(status: number, body: string, type = 'application/json') {
  return `/api/test/answer/${String(status)}?${new URLSearchParams({ body, type }).toString()}`;
}

beforeEach(async () => {
  await clearToken();
  service.seen.length = 0;
});

afterEach(() => {
  setReadOnlyReason(null);
});

describe('apiRequest', () => {
  it('sends the session token and returns the parsed body', async () => {
    await storeToken('good-token');

    await expect(apiRequest('/api/test/me')).resolves.toEqual({ email: 'demo@fenmor.local' });
  });

  it('on 401 drops the session token, in memory and in the shell', async () => {
    const { shell } = installFakeShell({
      write_session_token: () => Promise.resolve(null),
      clear_session_token: () => Promise.resolve(null),
    });
    await storeToken('expired-or-unknown');

    const failure = apiRequest('/api/test/me');
    await expect(failure).rejects.toThrow(UnauthorizedError);
    await expect(failure).rejects.toThrow('Not signed in');
    expect(currentToken()).toBeNull();
    await vi.waitFor(() => {
      expect(shell.invoke).toHaveBeenLastCalledWith('clear_session_token');
    });
  });

  it('a 401 to a request made with an older token leaves the newer one alone', async () => {
    const { shell } = installFakeShell({
      write_session_token: () => Promise.resolve(null),
      clear_session_token: () => Promise.resolve(null),
    });
    await storeToken('old');
    const arrived = new Promise<void>((resolve) => (lateArrived = resolve));
    const failure = apiRequest('/api/test/late-401');
    await arrived;
    await storeToken('new');
    releaseLate();
    await expect(failure).rejects.toThrow(UnauthorizedError);
    expect(currentToken()).toBe('new');
    expect(shell.invoke).not.toHaveBeenCalledWith('clear_session_token');
  });

  it.each([
    ['DELETE', '/api/test/items/7'],
    ['POST', '/api/test/accepted'],
  ])('resolves with nothing for a %s answered without a body', async (method, path) => {
    await expect(apiRequest(path, { method })).resolves.toBeUndefined();
  });

  it.each(['/api/test/empty', '/api/test/text'])(
    'fails with the parse failure when a success at %s carries no JSON',
    async (path) => {
      const failure = apiRequest(path);
      await expect(failure).rejects.toThrow(SyntaxError);
      await expect(failure).rejects.not.toThrow(ApiError);
    },
  );

  it.each([
    ['a message text', answer(400, '{"message":"Name is required."}'), 400, 'Name is required.'],
    [
      'a list of messages',
      answer(422, '{"message":["First problem.","Second problem."]}'),
      422,
      'First problem.',
    ],
    ['an empty message', answer(400, '{"message":""}'), 400, 'HTTP 400'],
    ['a number as message', answer(400, '{"message":400}'), 400, 'HTTP 400'],
    ['a list that starts with a number', answer(409, '{"message":[1,"x"]}'), 409, 'HTTP 409'],
    ['no message', answer(403, '{"code":"NO_HOUSEHOLD"}'), 403, 'HTTP 403'],
    ['a body that is not JSON', answer(400, '<h1>Bad</h1>', 'text/html'), 400, 'HTTP 400'],
    ['an empty body', answer(503, ''), 503, 'HTTP 503'],
    ['an unknown route', '/api/test/nothing-here', 404, 'Not found: GET /api/test/nothing-here'],
    ['a failing route', '/api/test/crash', 500, 'Internal error.'],
  ])('raises ApiError for %s', async (_, path, status, message) => {
    const failure = await apiRequest(path).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ name: 'ApiError', status, message });
  });

  it('takes the message of a validation failure from the service', async () => {
    await expect(jsonRequest('/api/test/validated', 'POST', {})).rejects.toMatchObject({
      status: 400,
      message: 'name is required.',
    });
  });
});

describe('jsonRequest', () => {
  it.each([
    ['POST', { name: 'Groceries', amountCents: -1250 }],
    ['PATCH', [1, 'two']],
    ['PUT', null],
  ])('sends a %s with %j as JSON', async (method, body) => {
    await expect(jsonRequest('/api/test/echo', method, body)).resolves.toEqual({
      method,
      contentType: 'application/json',
      body,
    });
  });

  it('sends no body when none is given', async () => {
    await expect(jsonRequest('/api/test/echo', 'POST')).resolves.toEqual({
      method: 'POST',
      contentType: 'application/json',
      body: null,
    });
  });
});

describe('read-only guard', () => {
  it.each([
    ['POST', '/api/plaid/items/item-1/sync', true],
    ['delete', '/api/budgets/b-1', true],
    ['Patch', '/api/transactions/t-1', true],
    ['PUT', '/api/goals/g-1', true],
    ['GET', '/api/no-such-list', false],
    [undefined, '/api/no-such-list', false],
    ['POST', '/api/profile/name', false],
    ['POST', '/api/household/no-such-route', false],
    ['DELETE', '/api/admin/users/u-1', false],
    ['PATCH', '/api/notifications/n-1', false],
  ])('for a viewer, %s %s is refused: %s', async (method, path, refused) => {
    setReadOnlyReason('viewer');
    const changes = vi.fn();
    const stop = onOfflineChange(changes);

    const failure = await apiRequest(path, method === undefined ? {} : { method }).catch(
      (error: unknown) => error,
    );
    stop();

    if (refused) {
      expect(failure).toBeInstanceOf(ReadOnlyError);
      expect(failure).toMatchObject({
        name: 'ReadOnlyError',
        message: 'You have view-only access to this household.',
      });
      expect(service.seen).toEqual([]);
    } else {
      // None of these routes exist on the service: the 404 shows the request was sent.
      expect(failure).toMatchObject({ name: 'ApiError', status: 404 });
      expect(service.seen).toEqual([`${(method ?? 'GET').toUpperCase()} ${path}`]);
    }
    expect(changes).not.toHaveBeenCalled();
    expect(isOffline()).toBe(false);
  });

  it('lets writes through once the reason is cleared', async () => {
    setReadOnlyReason('viewer');
    await expect(jsonRequest('/api/test/echo', 'POST', {})).rejects.toThrow(ReadOnlyError);
    setReadOnlyReason(null);
    await expect(jsonRequest('/api/test/echo', 'POST', {})).resolves.toMatchObject({
      method: 'POST',
    });
    expect(service.seen).toEqual(['POST /api/test/echo']);
  });
});

describe('a request its caller aborts', () => {
  it.each([
    ['online', false],
    ['offline', true],
  ])('while %s fails with the abort and leaves the flag as it was', async (_, offline) => {
    if (offline) window.dispatchEvent(new Event('offline'));
    expect(isOffline()).toBe(offline);
    const changes = vi.fn();
    const stop = onOfflineChange(changes);

    const arrived = new Promise<void>((resolve) => {
      hangArrived = resolve;
    });
    const controller = new AbortController();
    const failure = apiRequest('/api/test/hang', { signal: controller.signal }).catch(
      (error: unknown) => error,
    );
    await arrived;
    controller.abort();

    const error = await failure;
    stop();
    expect(error).toMatchObject({ name: 'AbortError' });
    expect(error).not.toBeInstanceOf(OfflineError);
    expect(isOffline()).toBe(offline);
    expect(changes).not.toHaveBeenCalled();

    // Any answer brings the client back online.
    await apiRequest('/api/health');
    expect(isOffline()).toBe(false);
  });
});
