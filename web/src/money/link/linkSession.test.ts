import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Unlisten } from '../../desktop/transport';
import {
  POLL_PAUSE_MS,
  SESSION_LIMIT_MS,
  startLinkSession,
  type LinkOutcome,
  type LinkSessionDeps,
} from './linkSession';

const HOSTED = 'https://hosted.example/link/lt-1';

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => {
    resolve = r;
  });
  return { promise, resolve };
}

type StatusAnswer = string | Error | Promise<string>;

interface Setup {
  /** The completion signal fires while subscribing (the app was started with a completion URL). */
  completeAtStart?: boolean;
  openFails?: boolean;
  closedSubscribeFails?: boolean;
  /** The window-closed subscription completes only when the test says so. */
  holdClosedSubscribe?: boolean;
}

/** A session over a fake service and shell. */
function harness(setup: Setup = {}) {
  let completed: (() => void) | undefined;
  let closed: (() => void) | undefined;
  const heldClosed = deferred<Unlisten>();
  const unlistenComplete = vi.fn<Unlisten>(() => Promise.resolve());
  const unlistenClosed = vi.fn<Unlisten>(() => Promise.resolve());
  const order: string[] = [];
  const answers: { status: StatusAnswer } = { status: 'open' };
  const deps = {
    requestStatus: vi.fn((token: string) => {
      order.push(`status ${token}`);
      const answer = answers.status;
      if (answer instanceof Error) return Promise.reject(answer);
      return Promise.resolve(answer);
    }),
    openLinkWindow: vi.fn((url: string) => {
      order.push(`open ${url}`);
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      return setup.openFails ? Promise.reject('window refused') : Promise.resolve();
    }),
    closeLinkWindow: vi.fn(() => {
      order.push('close');
      return Promise.resolve();
    }),
    onLinkWindowClosed: vi.fn((callback: () => void) => {
      closed = callback;
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      if (setup.closedSubscribeFails) return Promise.reject('no events');
      return setup.holdClosedSubscribe ? heldClosed.promise : Promise.resolve(unlistenClosed);
    }),
    onPlaidComplete: vi.fn((callback: () => void) => {
      completed = callback;
      if (setup.completeAtStart) callback();
      return Promise.resolve(unlistenComplete);
    }),
    openHostedLink: vi.fn((url: string) => {
      order.push(`browser ${url}`);
      return Promise.resolve();
    }),
  } satisfies LinkSessionDeps;
  const h = {
    /** What the next status request answers. */
    get status(): StatusAnswer {
      return answers.status;
    },
    set status(answer: StatusAnswer) {
      answers.status = answer;
    },
    order,
    unlistenComplete,
    unlistenClosed,
    heldClosed,
    deps,
    onOutcome: vi.fn<(outcome: LinkOutcome) => void>(),
    /** The shell reports a finished link. */
    complete: () => {
      completed?.();
    },
    /** The bank-link window has closed. */
    close: () => {
      closed?.();
    },
    polls: () => deps.requestStatus.mock.calls.length,
    /** Lets pending promises settle without moving the clock. */
    settle: () => vi.advanceTimersByTimeAsync(0),
    advance: (ms: number) => vi.advanceTimersByTimeAsync(ms),
  };
  // Tests set `status` through this very object, so the session is added to it, not to a copy.
  return Object.assign(h, { session: startLinkSession('lt-1', HOSTED, h.onOutcome, deps) });
}

type Harness = ReturnType<typeof harness>;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('link session', () => {
  const cases: {
    name: string;
    setup?: Setup;
    act: (h: Harness) => Promise<void>;
    outcome: LinkOutcome | null;
  }[] = [
    {
      name: 'ends "linked" when a poll reads linked',
      act: async (h) => {
        await h.settle();
        expect(h.order).toEqual([`open ${HOSTED}`, 'status lt-1']);
        h.status = 'linked';
        await h.advance(POLL_PAUSE_MS - 1);
        expect(h.polls()).toBe(1);
        await h.advance(1);
      },
      outcome: 'linked',
    },
    {
      name: 'ends "failed" when a poll reads failed',
      act: async (h) => {
        await h.settle();
        h.status = 'failed';
        await h.advance(POLL_PAUSE_MS);
      },
      outcome: 'failed',
    },
    {
      name: 'ignores failed status requests and keeps polling',
      act: async (h) => {
        h.status = new Error('offline');
        await h.advance(3 * POLL_PAUSE_MS);
        expect(h.onOutcome).not.toHaveBeenCalled();
        expect(h.polls()).toBe(4);
        h.status = 'linked';
        await h.advance(POLL_PAUSE_MS);
      },
      outcome: 'linked',
    },
    {
      name: 'ends "failed" when the session stays open past the time limit',
      act: async (h) => {
        await h.advance(SESSION_LIMIT_MS - POLL_PAUSE_MS);
        expect(h.onOutcome).not.toHaveBeenCalled();
        await h.advance(POLL_PAUSE_MS);
        expect(h.polls()).toBe(SESSION_LIMIT_MS / POLL_PAUSE_MS);
      },
      outcome: 'failed',
    },
    {
      name: 'ends "cancelled" when the window closes before any completion',
      act: async (h) => {
        await h.settle();
        h.close();
        await h.advance(10 * POLL_PAUSE_MS);
        expect(h.polls()).toBe(1);
      },
      outcome: 'cancelled',
    },
    {
      name: 'keeps polling when the window closes after the completion signal, which wakes the poll',
      act: async (h) => {
        await h.settle();
        expect(h.polls()).toBe(1);
        h.complete();
        await h.settle();
        expect(h.polls()).toBe(2);
        h.close();
        await h.settle();
        expect(h.onOutcome).not.toHaveBeenCalled();
        h.status = 'linked';
        await h.advance(POLL_PAUSE_MS);
      },
      outcome: 'linked',
    },
    {
      name: 'a completion signal during a status request skips the next pause',
      act: async (h) => {
        await h.settle();
        const answer = deferred<string>();
        h.status = answer.promise;
        await h.advance(POLL_PAUSE_MS);
        expect(h.polls()).toBe(2);
        h.complete();
        h.status = 'linked';
        answer.resolve('open');
        await h.settle();
        expect(h.polls()).toBe(3);
      },
      outcome: 'linked',
    },
    {
      name: 'after "Open in browser instead" the window closing keeps the session polling',
      act: async (h) => {
        await h.settle();
        h.session.openInBrowser();
        await h.settle();
        expect(h.order.slice(-2)).toEqual(['close', `browser ${HOSTED}`]);
        h.close();
        await h.advance(POLL_PAUSE_MS);
        expect(h.onOutcome).not.toHaveBeenCalled();
        h.status = 'linked';
        h.complete();
        await h.settle();
      },
      outcome: 'linked',
    },
    {
      name: 'a completion address present at start polls once at once, and closing by hand still cancels',
      setup: { completeAtStart: true },
      act: async (h) => {
        await h.settle();
        expect(h.polls()).toBe(1);
        h.close();
        await h.settle();
      },
      outcome: 'cancelled',
    },
    {
      name: 'delivers one outcome when the window closes while a poll that reads linked is out',
      act: async (h) => {
        await h.settle();
        const answer = deferred<string>();
        h.status = answer.promise;
        await h.advance(POLL_PAUSE_MS);
        h.close();
        answer.resolve('linked');
        await h.advance(SESSION_LIMIT_MS);
      },
      outcome: 'cancelled',
    },
    {
      name: 'ends "failed", without polling, when the window cannot open',
      setup: { openFails: true },
      act: async (h) => {
        await h.advance(POLL_PAUSE_MS);
        expect(h.polls()).toBe(0);
      },
      outcome: 'failed',
    },
    {
      name: 'ends "failed", without opening the window, when a subscription fails',
      setup: { closedSubscribeFails: true },
      act: async (h) => {
        await h.settle();
        expect(h.deps.openLinkWindow).not.toHaveBeenCalled();
      },
      outcome: 'failed',
    },
    {
      name: 'stops without an outcome, polling no more',
      act: async (h) => {
        await h.settle();
        h.session.stop();
        h.session.stop();
        h.status = 'linked';
        h.complete();
        h.close();
        await h.advance(SESSION_LIMIT_MS);
        expect(h.polls()).toBe(1);
        expect(h.deps.closeLinkWindow).toHaveBeenCalledTimes(1);
      },
      outcome: null,
    },
    {
      name: 'stopped while subscribing, undoes a subscription that arrives later and opens nothing',
      setup: { holdClosedSubscribe: true },
      act: async (h) => {
        await h.settle();
        h.session.stop();
        h.heldClosed.resolve(h.unlistenClosed);
        await h.settle();
        expect(h.deps.openLinkWindow).not.toHaveBeenCalled();
      },
      outcome: null,
    },
  ];

  it.each(cases)('$name', async ({ setup, act, outcome }) => {
    const h = harness(setup);
    await act(h);
    await h.settle();
    expect(h.onOutcome.mock.calls).toEqual(outcome ? [[outcome]] : []);
    // However it ended, the window was closed and every subscription that came up was undone.
    expect(h.deps.closeLinkWindow).toHaveBeenCalled();
    expect(h.unlistenComplete).toHaveBeenCalledTimes(1);
    if (!setup?.closedSubscribeFails) expect(h.unlistenClosed).toHaveBeenCalledTimes(1);
  });
});
