import { describe, expect, it, vi } from 'vitest';
import { subscribeWhileMounted } from './subscription';
import type { Unlisten } from './transport';

function deferredSubscription() {
  const unlisten = vi.fn<Unlisten>(() => Promise.resolve());
  let resolve!: (fn: Unlisten) => void;
  let reject!: (reason: unknown) => void;
  const pending = new Promise<Unlisten>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return {
    unlisten,
    pending,
    resolve: () => {
      resolve(unlisten);
    },
    reject,
  };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('subscribeWhileMounted', () => {
  it.each([
    ['after the subscription is in place', true],
    ['before the subscription is in place', false],
  ])('removes the subscription exactly once when ended %s', async (_, resolveFirst) => {
    const sub = deferredSubscription();
    const end = subscribeWhileMounted(() => sub.pending);

    if (resolveFirst) {
      sub.resolve();
      await settle();
      expect(sub.unlisten).not.toHaveBeenCalled();
      end();
    } else {
      end();
      await settle();
      expect(sub.unlisten).not.toHaveBeenCalled();
      sub.resolve();
    }
    end();
    await settle();

    expect(sub.unlisten).toHaveBeenCalledOnce();
  });

  it('reports a failed subscription only while not ended, and ignores a failed removal', async () => {
    const onError = vi.fn();

    const failing = deferredSubscription();
    subscribeWhileMounted(() => failing.pending, onError);
    failing.reject('desktop shell not available');
    await settle();
    expect(onError).toHaveBeenCalledWith('desktop shell not available');

    const late = deferredSubscription();
    subscribeWhileMounted(() => late.pending, onError)();
    late.reject('too late');
    await settle();
    expect(onError).toHaveBeenCalledOnce();

    const broken = deferredSubscription();
    broken.unlisten.mockImplementation(() => Promise.reject(new Error('gone')));
    const end = subscribeWhileMounted(() => broken.pending, onError);
    broken.resolve();
    await settle();
    end();
    await settle();
    expect(broken.unlisten).toHaveBeenCalledOnce();
  });
});
