// One attempt at linking a bank. The hosted Link page opens in the shell's bank-link window (or,
// on request, in the system browser) and the service's link session is polled until it reads
// "linked" or "failed". The shell's completion signal only wakes the poll: the outcome always
// comes from the service, except that closing the window before any completion ends the attempt
// as "cancelled".

import type { Unlisten } from '../../desktop/transport';

export type LinkOutcome = 'linked' | 'failed' | 'cancelled';

/** Pause between two status requests. */
export const POLL_PAUSE_MS = 2_000;
/** How long a session may stay open, from its start, before it counts as failed. */
export const SESSION_LIMIT_MS = 900_000;

export interface LinkTimers {
  now(): number;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** What a session needs from the service and the shell. */
export interface LinkSessionDeps {
  /** The link session's status text; a rejection counts as still open. */
  requestStatus(linkToken: string): Promise<string>;
  /** Opens the bank-link window on `url`; completes once it is open. */
  openLinkWindow(url: string): Promise<void>;
  closeLinkWindow(): Promise<void>;
  /** The bank-link window has closed, for any reason. */
  onLinkWindowClosed(callback: () => void): Promise<Unlisten>;
  /** A bank link finished (signal from the bank-link window or a completion deep link). */
  onPlaidComplete(callback: () => void): Promise<Unlisten>;
  /** Opens `url` in the system browser. */
  openHostedLink(url: string): Promise<void>;
  /** The clock and timers; the global ones by default. */
  timers?: LinkTimers;
}

export interface LinkSession {
  readonly linkToken: string;
  readonly hostedLinkUrl: string;
  /** When the session started, by the session's clock. */
  readonly startedAt: number;
  /** Ends the session without an outcome and closes the bank-link window. */
  stop(): void;
  /**
   * Closes the bank-link window and opens the hosted page in the system browser instead. The
   * session keeps polling, and the window closing no longer ends it.
   */
  openInBrowser(): void;
}

const globalTimers: LinkTimers = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => {
    clearTimeout(handle as ReturnType<typeof setTimeout>);
  },
};

/** Runs `call`, turning a synchronous throw into a rejection, and ignores how it ends. */
function attempt(call: () => unknown): Promise<void> {
  return new Promise((resolve) => {
    resolve(call());
  }).then(
    () => undefined,
    () => undefined,
  );
}

/**
 * Starts a session for `linkToken` with the hosted page at `hostedLinkUrl`. `onOutcome` is called
 * at most once, and never after `stop`.
 */
export function startLinkSession(
  linkToken: string,
  hostedLinkUrl: string,
  onOutcome: (outcome: LinkOutcome) => void,
  deps: LinkSessionDeps,
): LinkSession {
  const timers = deps.timers ?? globalTimers;
  const startedAt = timers.now();
  let stopped = false;
  let browserChosen = false;
  let completionSeen = false;
  let windowOpened = false;
  // Set by a wake that arrives while a status request is out, so the pause after it is skipped.
  let woken = false;
  let cutPause: (() => void) | null = null;
  const subscriptions: Unlisten[] = [];

  const closeWindow = () => attempt(() => deps.closeLinkWindow());

  const wake = () => {
    woken = true;
    cutPause?.();
  };

  const keep = (unlisten: Unlisten) => {
    if (stopped) void attempt(unlisten);
    else subscriptions.push(unlisten);
  };

  /** Stops the session; false when it was stopped already. */
  const halt = (): boolean => {
    if (stopped) return false;
    stopped = true;
    cutPause?.();
    for (const unlisten of subscriptions.splice(0)) void attempt(unlisten);
    void closeWindow();
    return true;
  };

  const end = (outcome: LinkOutcome) => {
    if (halt()) onOutcome(outcome);
  };

  const pause = (ms: number) =>
    new Promise<void>((resolve) => {
      const handle = timers.setTimeout(() => {
        cutPause = null;
        resolve();
      }, ms);
      cutPause = () => {
        cutPause = null;
        timers.clearTimeout(handle);
        resolve();
      };
    });

  // `run` reads the flags through these: callbacks change them while it waits.
  const isStopped = () => stopped;
  const isWoken = () => woken;

  const run = async () => {
    try {
      await Promise.all([
        deps
          .onPlaidComplete(() => {
            if (stopped) return;
            wake();
            // A completion address the app was started with arrives while subscribing, before
            // this session's window exists; it must not shield the window from closing by hand.
            if (windowOpened) completionSeen = true;
          })
          .then(keep),
        deps
          .onLinkWindowClosed(() => {
            // The shell closes the window itself right after it reports completion.
            if (!browserChosen && !completionSeen) end('cancelled');
          })
          .then(keep),
      ]);
      if (isStopped()) return;

      await deps.openLinkWindow(hostedLinkUrl);
      if (isStopped()) {
        // Stopped while the window was opening: it may have appeared after the stop closed it.
        void closeWindow();
        return;
      }
      windowOpened = true;
    } catch {
      end('failed');
      return;
    }

    while (!isStopped() && timers.now() - startedAt < SESSION_LIMIT_MS) {
      woken = false;
      let status: string | null = null;
      try {
        status = await deps.requestStatus(linkToken);
      } catch {
        // A failed request means the session is still open.
      }
      if (isStopped()) return;
      if (status === 'linked' || status === 'failed') {
        end(status);
        return;
      }
      if (!isWoken()) await pause(POLL_PAUSE_MS);
    }
    end('failed');
  };

  void run();

  return {
    linkToken,
    hostedLinkUrl,
    startedAt,
    stop: () => {
      halt();
    },
    openInBrowser: () => {
      if (stopped) return;
      browserChosen = true;
      void closeWindow().then(() => {
        if (!stopped) void attempt(() => deps.openHostedLink(hostedLinkUrl));
      });
    },
  };
}
