import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { startLocalService } from '../test/localService';
import {
  adminAuthPost,
  apiRequest,
  authPost,
  AuthError,
  clearToken,
  currentToken,
  setReadOnlyReason,
  storeToken,
} from '.';

interface Answer {
  status: number;
  body?: string;
  type?: string;
  headers?: Record<string, string>;
}

const service = startLocalService((app) => {
  // Answers whatever the request body describes.
  app.post<{ Body: Answer }>('/api/auth/test/answer', async (request, reply) =>
    reply
      .code(request.body.status)
      .headers(request.body.headers ?? {})
      .type(request.body.type ?? 'application/json')
      .send(request.body.body ?? ''),
  );
  app.post('/api/auth/test/echo', (request) => ({
    authorization: request.headers.authorization ?? null,
    twoFactor: request.headers['x-two-factor-token'] ?? null,
    contentType: request.headers['content-type'] ?? null,
    body: request.body,
  }));
  app.get('/api/test/headers', (request) => ({
    authorization: request.headers.authorization ?? null,
    twoFactor: request.headers['x-two-factor-token'] ?? null,
  }));
  app.post('/api/auth/admin/impersonate', () => ({ impersonating: true }));
});

const answer = (reply: Answer) => authPost('test/answer', reply);

beforeEach(async () => {
  // Storing a token ends any two-factor token; clearing it leaves the client with neither.
  await storeToken('reset');
  await clearToken();
  service.seen.length = 0;
});

afterEach(() => {
  setReadOnlyReason(null);
});

describe('authPost', () => {
  it('posts the body as JSON with the session headers', async () => {
    await storeToken('tok-1');
    await expect(authPost('test/echo', { email: 'demo@fenmor.local' })).resolves.toEqual({
      authorization: 'Bearer tok-1',
      twoFactor: null,
      contentType: 'application/json',
      body: { email: 'demo@fenmor.local' },
    });
  });

  it.each([
    ['a JSON body', { status: 200, body: '{"user":{"id":"u-1"}}' }, { user: { id: 'u-1' } }],
    ['an empty body', { status: 200 }, {}],
    ['no content', { status: 204 }, {}],
    ['a body that is not JSON', { status: 200, body: 'OK', type: 'text/plain' }, {}],
  ])('returns %s parsed, or an empty record', async (_, reply, expected) => {
    await expect(answer(reply)).resolves.toEqual(expected);
  });

  it.each([
    [
      { status: 401, body: '{"message":"Invalid email or password","code":"INVALID_CREDENTIALS"}' },
      'Invalid email or password',
      'INVALID_CREDENTIALS',
    ],
    [
      { status: 403, body: '{"message":"Email not verified","code":"EMAIL_NOT_VERIFIED"}' },
      'Email not verified',
      'EMAIL_NOT_VERIFIED',
    ],
    [
      { status: 400, body: '{"message":["Password is too short."]}' },
      'Password is too short.',
      null,
    ],
    [{ status: 400, body: '{"message":""}' }, 'Something went wrong (400)', null],
    [{ status: 429, body: '{"code":7}' }, 'Something went wrong (429)', null],
    [
      { status: 502, body: '<h1>Bad gateway</h1>', type: 'text/html' },
      'Something went wrong (502)',
      null,
    ],
  ])('raises AuthError for %j', async (reply, message, code) => {
    const failure = await answer(reply).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AuthError);
    expect(failure).toMatchObject({ name: 'AuthError', message, code });
  });

  it('keeps the session token on a 401, which is only an authentication failure here', async () => {
    await storeToken('still-signed-in');
    await expect(answer({ status: 401, body: '{"message":"Wrong code"}' })).rejects.toThrow(
      'Wrong code',
    );
    expect(currentToken()).toBe('still-signed-in');
  });

  it('stores a session token handed out with the answer', async () => {
    const { shell } = installFakeShell({ write_session_token: () => Promise.resolve(null) });

    await answer({ status: 200, body: '{}', headers: { 'set-auth-token': 'tok-new' } });

    expect(currentToken()).toBe('tok-new');
    await vi.waitFor(() => {
      expect(shell.invoke).toHaveBeenCalledWith('write_session_token', { token: 'tok-new' });
    });
  });

  it('holds a two-factor token handed out with a failure, and sends it from then on', async () => {
    await expect(
      answer({
        status: 403,
        body: '{"message":"Two-step verification required","code":"TWO_FACTOR_REQUIRED"}',
        headers: { 'set-two-factor-token': 'tf-1' },
      }),
    ).rejects.toMatchObject({ code: 'TWO_FACTOR_REQUIRED' });

    await expect(apiRequest('/api/test/headers')).resolves.toEqual({
      authorization: null,
      twoFactor: 'tf-1',
    });

    // Completing the second step hands out the session token, which ends the two-factor one.
    await answer({ status: 200, body: '{}', headers: { 'set-auth-token': 'tok-2' } });
    await expect(apiRequest('/api/test/headers')).resolves.toEqual({
      authorization: 'Bearer tok-2',
      twoFactor: null,
    });
  });

  it('is not held back by the read-only guard', async () => {
    setReadOnlyReason('viewer');
    await expect(authPost('test/echo', {})).resolves.toMatchObject({ body: {} });
    expect(service.seen).toEqual(['POST /api/auth/test/echo']);
  });
});

describe('adminAuthPost', () => {
  it('posts under /api/auth/admin/ and resolves with nothing', async () => {
    await expect(adminAuthPost('impersonate', { userId: 'u-2' })).resolves.toBeUndefined();
    expect(service.seen).toEqual(['POST /api/auth/admin/impersonate']);
  });

  it('raises AuthError on failure', async () => {
    await expect(adminAuthPost('nothing-here', {})).rejects.toMatchObject({
      name: 'AuthError',
      message: 'Not found: POST /api/auth/admin/nothing-here',
    });
  });
});
