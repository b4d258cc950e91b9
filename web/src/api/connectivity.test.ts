import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { startLocalService } from '../test/localService';
import {
  apiRequest,
  captureAuthHeaders,
  connectedFetch,
  isOffline,
  jsonRequest,
  OfflineError,
  onOfflineChange,
  probeHealth,
  storeToken,
} from '.';

const healthHeaders: { authorization: string | null; twoFactor: string | null }[] = [];

const service = startLocalService((app) => {
  app.addHook('onRequest', (request, _reply, done) => {
    if (request.url === '/api/health') {
      healthHeaders.push({
        authorization: request.headers.authorization ?? null,
        twoFactor: (request.headers['x-two-factor-token'] as string | undefined) ?? null,
      });
    }
    done();
  });
  // Never answers; the client has to give up.
  app.get('/api/test/hang', (_request, reply) => {
    reply.hijack();
  });
});

let fetchSpy: MockInstance<typeof fetch>;

/** How many calls went (or tried to go) to the health path. */
function probes(): number {
  return fetchSpy.mock.calls.filter(([url]) => url === `${service.url}/api/health`).length;
}

/** Waits until every network call made so far has its outcome and the client has handled it. */
async function settle(): Promise<void> {
  await Promise.allSettled(fetchSpy.mock.results.map((result) => result.value as unknown));
  await new Promise((resolve) => setImmediate(resolve));
}

function recordChanges() {
  const flags: boolean[] = [];
  const stop = onOfflineChange(() => flags.push(isOffline()));
  return { flags, stop };
}

beforeEach(async () => {
  await probeHealth();
  expect(isOffline()).toBe(false);
  healthHeaders.length = 0;
  fetchSpy = vi.spyOn(globalThis, 'fetch');
  // Only the timers: the network and the service keep running for real.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
});

afterEach(async () => {
  vi.useRealTimers();
  if (!service.running) await service.restart();
});

describe('with the service stopped', () => {
  it('goes offline, probes once every 10 seconds, and comes back with the first answer', async () => {
    const { flags, stop } = recordChanges();
    await service.stop();

    await expect(apiRequest('/api/plaid/items')).rejects.toThrow(OfflineError);
    await expect(apiRequest('/api/plaid/items')).rejects.toThrow(
      "Can't reach Fenmor. Check your internet connection.",
    );
    expect(isOffline()).toBe(true);
    expect(flags).toEqual([true]);

    // A second failure 5 seconds later re-arms the one probe timer instead of adding another.
    await vi.advanceTimersByTimeAsync(5_000);
    await expect(jsonRequest('/api/budgets', 'POST', { name: 'Food' })).rejects.toThrow(
      OfflineError,
    );
    await vi.advanceTimersByTimeAsync(9_999);
    expect(probes()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(probes()).toBe(1);
    await settle();

    // Each failed probe arms the next one: exactly one per interval.
    for (const expected of [2, 3, 4]) {
      await vi.advanceTimersByTimeAsync(9_999);
      expect(probes()).toBe(expected - 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(probes()).toBe(expected);
      await settle();
      expect(isOffline()).toBe(true);
    }
    expect(flags).toEqual([true]);

    await service.restart();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(probes()).toBe(5);
    await settle();
    expect(isOffline()).toBe(false);
    expect(flags).toEqual([true, false]);

    // Online again: no more probing.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(probes()).toBe(5);
    stop();
  });

  it('any answer ends the offline state, an error status included', async () => {
    await service.stop();
    await expect(apiRequest('/api/plaid/items')).rejects.toThrow(OfflineError);
    await service.restart();

    await expect(apiRequest('/api/no-such-list')).rejects.toMatchObject({ status: 404 });
    expect(isOffline()).toBe(false);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(probes()).toBe(0);
  });
});

describe('time-out', () => {
  it('counts as offline', async () => {
    const failure = connectedFetch('/api/test/hang', {}, 3_000).catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(3_000);

    expect(await failure).toBeInstanceOf(OfflineError);
    expect(isOffline()).toBe(true);
  });

  it("still hands the caller's own abort back unchanged", async () => {
    const { flags, stop } = recordChanges();
    const controller = new AbortController();
    const failure = connectedFetch('/api/test/hang', { signal: controller.signal }, 3_000).catch(
      (error: unknown) => error,
    );
    controller.abort();

    expect(await failure).toMatchObject({ name: 'AbortError' });
    expect(flags).toEqual([]);
    stop();
  });
});

describe('window events', () => {
  it('offline sets the flag at once and starts probing', async () => {
    const { flags, stop } = recordChanges();
    window.dispatchEvent(new Event('offline'));
    expect(isOffline()).toBe(true);
    expect(flags).toEqual([true]);

    await vi.advanceTimersByTimeAsync(10_000);
    expect(probes()).toBe(1);
    await settle();
    expect(flags).toEqual([true, false]);
    stop();
  });

  it('online probes at once, and only an answer clears the flag', async () => {
    await service.stop();
    window.dispatchEvent(new Event('offline'));

    window.dispatchEvent(new Event('online'));
    expect(probes()).toBe(1);
    await settle();
    expect(isOffline()).toBe(true);

    await service.restart();
    window.dispatchEvent(new Event('online'));
    expect(probes()).toBe(2);
    await settle();
    expect(isOffline()).toBe(false);
  });
});

describe('probeHealth', () => {
  it('sends neither credentials nor tokens, and never fails', async () => {
    await storeToken('session-token');
    captureAuthHeaders(new Response(null, { headers: { 'set-two-factor-token': 'pending' } }));

    await expect(probeHealth()).resolves.toBeUndefined();
    expect(healthHeaders).toEqual([{ authorization: null, twoFactor: null }]);
    expect(fetchSpy.mock.calls[0]?.[1]).not.toHaveProperty('credentials');

    await service.stop();
    await expect(probeHealth()).resolves.toBeUndefined();
    expect(isOffline()).toBe(true);
  });
});

describe('onOfflineChange', () => {
  it('stops calling a listener once it is removed', async () => {
    const kept = vi.fn();
    const removed = vi.fn();
    const stopKept = onOfflineChange(kept);
    onOfflineChange(removed)();

    window.dispatchEvent(new Event('offline'));
    await probeHealth();
    stopKept();

    expect(kept).toHaveBeenCalledTimes(2);
    expect(removed).not.toHaveBeenCalled();
  });
});
