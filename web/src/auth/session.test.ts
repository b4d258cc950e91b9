import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEST_PASSWORD } from '../../../service/test/helpers';
import {
  authPost,
  clearToken,
  currentToken,
  isOffline,
  OfflineError,
  probeHealth,
  storeToken,
} from '../api';
import { startLocalService } from '../test/localService';
import { getSession, SessionStore, type SessionStatus, type SessionUser } from './session';

// What the service answers to the session check, when a test says so.
let sessionAnswer: 'normal' | 'unavailable' | 'hang' = 'normal';

startLocalService((app) => {
  app.addHook('onRequest', (request, reply, done) => {
    if (request.url !== '/api/auth/get-session' || sessionAnswer === 'normal') {
      done();
    } else if (sessionAnswer === 'unavailable') {
      void reply.code(503).send({ message: 'Down for maintenance.' });
    } else {
      reply.hijack();
    }
  });
});

const ann: SessionUser = {
  id: 'u-1',
  name: 'Ann Lee',
  email: 'ann@example.com',
  image: null,
  role: 'user',
  twoFactorEnabled: false,
  emailVerified: true,
  impersonatedBy: null,
};
const annRenamed: SessionUser = { ...ann, name: 'Ann Park' };

type Outcome = SessionUser | null | Error;

/** A store whose check answers `outcomes` in turn (the last one repeats). */
function storeAnswering(...outcomes: Outcome[]) {
  const check = vi.fn(() => {
    const next = outcomes.length > 1 ? outcomes.shift() : outcomes[0];
    return next instanceof Error ? Promise.reject(next) : Promise.resolve(next ?? null);
  });
  return { store: new SessionStore(check), check };
}

async function settle() {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

beforeEach(async () => {
  sessionAnswer = 'normal';
  await clearToken();
  await probeHealth();
});

describe('session state', () => {
  let stops: (() => void)[] = [];
  afterEach(() => {
    for (const stop of stops) stop();
    stops = [];
  });
  function started(...outcomes: Outcome[]) {
    const made = storeAnswering(...outcomes);
    made.store.start();
    stops.push(() => {
      made.store.stop();
    });
    return made;
  }

  it('starts loading', () => {
    expect(storeAnswering(ann).store.getState()).toEqual({ status: 'loading', user: null });
  });

  it.each<[string, Outcome[], SessionStatus, SessionUser | null]>([
    ['a user', [ann], 'in', ann],
    ['no user', [null], 'out', null],
    ['no connection', [new OfflineError()], 'offline', null],
    ['any other failure', [new Error('Unexpected token')], 'out', null],
    ['in, then no connection', [ann, new OfflineError()], 'in', ann],
    ['in, then no user', [ann, null], 'out', null],
    ['in, then another failure', [ann, new Error('boom')], 'out', null],
    ['offline, then a user', [new OfflineError(), ann], 'in', ann],
  ])('full checks finding %s end %s', async (_, outcomes, status, user) => {
    const { store } = storeAnswering(...outcomes);
    for (let i = 0; i < outcomes.length; i++) await store.refresh();
    expect(store.getState()).toEqual({ status, user });
  });

  it.each<[string, Outcome, SessionStatus, SessionUser | null]>([
    ['no user signs out', null, 'out', null],
    ['a changed user replaces it', annRenamed, 'in', annRenamed],
    ['no connection changes nothing', new OfflineError(), 'in', ann],
    ['another failure changes nothing', new Error('boom'), 'in', ann],
  ])('while in, a quiet check on window focus finding %s', async (_, quiet, status, user) => {
    const { store, check } = started(ann, quiet);
    await settle();
    expect(store.getState().status).toBe('in');

    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(check).toHaveBeenCalledTimes(2);
    expect(store.getState()).toEqual({ status, user });
  });

  it('runs no quiet check while signed out', async () => {
    const { store, check } = started(null);
    await settle();
    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(check).toHaveBeenCalledTimes(1);
    expect(store.getState().status).toBe('out');
  });

  it('checks again when the offline flag clears while offline, and only then', async () => {
    const { store, check } = started(new OfflineError(), ann);
    await settle();
    expect(store.getState().status).toBe('offline');

    window.dispatchEvent(new Event('offline'));
    expect(isOffline()).toBe(true);
    expect(check).toHaveBeenCalledTimes(1);

    await probeHealth(); // the service answers: the flag clears
    await settle();
    expect(check).toHaveBeenCalledTimes(2);
    expect(store.getState()).toEqual({ status: 'in', user: ann });

    // Signed in, the flag going and coming again runs no full check.
    window.dispatchEvent(new Event('offline'));
    await probeHealth();
    await settle();
    expect(check).toHaveBeenCalledTimes(2);
  });

  it('the latest of overlapping checks wins, whichever answers last', async () => {
    const answers: ((user: SessionUser | null) => void)[] = [];
    const store = new SessionStore(
      () =>
        new Promise<SessionUser | null>((resolve) => {
          answers.push(resolve);
        }),
    );
    const first = store.refresh(); // started before a sign-in
    const second = store.refresh(); // started after it
    answers[1]?.(ann);
    await second;
    answers[0]?.(null);
    await first;
    expect(store.getState()).toEqual({ status: 'in', user: ann });
  });

  it('tells subscribers of each change', async () => {
    const { store } = storeAnswering(ann, null);
    const seen: SessionStatus[] = [];
    store.subscribe(() => seen.push(store.getState().status));
    await store.refresh();
    await store.refresh();
    await store.refresh();
    expect(seen).toEqual(['in', 'out']);
  });
});

describe('getSession against the service', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('returns the signed-in user with a token from a real sign-in', async () => {
    await authPost('sign-in/email', { email: 'demo@fenmor.local', password: TEST_PASSWORD });
    const token = currentToken();
    expect(token).not.toBeNull();

    const user = await getSession();
    expect(user).toMatchObject({
      email: 'demo@fenmor.local',
      twoFactorEnabled: false,
      emailVerified: true,
      impersonatedBy: null,
    });
    expect(currentToken()).toBe(token);
  });

  it('returns none and clears a token the service does not know', async () => {
    await storeToken('not-a-session');
    await expect(getSession()).resolves.toBeNull();
    expect(currentToken()).toBeNull();
  });

  it('a check that carried an older token does not clear the one stored since', async () => {
    await storeToken('old-token');
    const stale = getSession();
    await storeToken('new-token');
    await expect(stale).resolves.toBeNull();
    expect(currentToken()).toBe('new-token');
  });

  it('raises OfflineError for a 503 answer and keeps the token', async () => {
    await authPost('sign-in/email', { email: 'demo@fenmor.local', password: TEST_PASSWORD });
    const token = currentToken();
    sessionAnswer = 'unavailable';
    await expect(getSession()).rejects.toThrow(OfflineError);
    expect(currentToken()).toBe(token);
  });

  it('gives up after 8 seconds without an answer and counts that as offline', async () => {
    sessionAnswer = 'hang';
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const checking = getSession();
    const outcome = expect(checking).rejects.toThrow(OfflineError);
    await vi.advanceTimersByTimeAsync(7_999);
    expect(isOffline()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await outcome;
    expect(isOffline()).toBe(true);
  });

  it('a 503 while signed in leaves the state in', async () => {
    await authPost('sign-in/email', { email: 'demo@fenmor.local', password: TEST_PASSWORD });
    const store = new SessionStore();
    await store.refresh();
    expect(store.getState().status).toBe('in');
    sessionAnswer = 'unavailable';
    await store.refresh();
    expect(store.getState()).toMatchObject({
      status: 'in',
      user: { email: 'demo@fenmor.local' },
    });
  });
});
