import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEST_PASSWORD } from '../../../service/test/support/helpers';
import { authPost, currentToken, storeToken } from '../api';
import { startLocalService } from '../test/localService';
import { getSession } from './session';
import { signOut } from './signOut';

// How the service answers the sign-out, when a test overrides it.
let override: number | null = null;

const service = startLocalService((app) => {
  app.addHook('onRequest', (request, reply, done) => {
    if (request.url === '/api/auth/sign-out' && override !== null) {
      void reply.code(override).send({ message: 'Nope.' });
    } else {
      done();
    }
  });
});

beforeEach(async () => {
  override = null;
  await authPost('sign-in/email', { email: 'demo@fenmor.local', password: TEST_PASSWORD });
});

afterEach(async () => {
  if (!service.running) await service.restart();
});

describe('signOut', () => {
  it('ends the session at the service, clears the token, then refreshes', async () => {
    const token = currentToken();
    const refresh = vi.fn(() => {
      // The token is gone before the session state is checked again.
      expect(currentToken()).toBeNull();
      return Promise.resolve();
    });
    await signOut(refresh);
    expect(refresh).toHaveBeenCalledTimes(1);

    // The old token no longer opens a session.
    await storeToken(token ?? '');
    await expect(getSession()).resolves.toBeNull();
  });

  it.each([401, 500, 503])('counts a %i answer as signed out too', async (status) => {
    override = status;
    const refresh = vi.fn(() => Promise.resolve());
    await signOut(refresh);
    expect(currentToken()).toBeNull();
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it('keeps the user signed in when no answer arrives', async () => {
    const token = currentToken();
    await service.stop();
    const refresh = vi.fn(() => Promise.resolve());
    await expect(signOut(refresh)).rejects.toThrow();
    expect(currentToken()).toBe(token);
    expect(refresh).not.toHaveBeenCalled();
  });
});
