// The client-wide offline flag. Any HTTP answer from the service, whatever its status, means it
// is reachable; a call that gets no answer at all (a time-out included) means it is not. While
// offline, one timer probes the health path every 10 seconds until an answer arrives.

import { apiUrl } from './apiUrl';
import { OfflineError } from './errors';

const HEALTH_PATH = '/api/health';
/** Delay before the next probe while offline, and the time a probe may take. */
const PROBE_INTERVAL_MS = 10_000;

let offline = false;
let probeTimer: ReturnType<typeof setTimeout> | null = null;
const listeners = new Set<() => void>();

function setOffline(value: boolean): void {
  if (probeTimer !== null) {
    clearTimeout(probeTimer);
    probeTimer = null;
  }
  if (value) {
    probeTimer = setTimeout(() => {
      probeTimer = null;
      void probeHealth();
    }, PROBE_INTERVAL_MS);
  }
  if (value !== offline) {
    offline = value;
    for (const listener of [...listeners]) listener();
  }
}

/** Whether the service is currently unreachable. */
export function isOffline(): boolean {
  return offline;
}

/**
 * Calls `listener` (with no arguments) whenever the offline flag changes. Returns the function
 * that removes it.
 */
export function onOfflineChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/**
 * A signal that aborts after `timeoutMs`, or as soon as `callerSignal` aborts, and the function
 * that releases its timer and its hold on the caller's signal.
 */
function timeoutSignal(
  timeoutMs: number,
  callerSignal: AbortSignal | null | undefined,
): { signal: AbortSignal; release: () => void } {
  const controller = new AbortController();
  const timer = setTimeout(() => {
    controller.abort(new DOMException('The request timed out.', 'TimeoutError'));
  }, timeoutMs);
  const follow = () => {
    controller.abort(callerSignal?.reason);
  };
  if (callerSignal?.aborted) follow();
  else callerSignal?.addEventListener('abort', follow, { once: true });
  return {
    signal: controller.signal,
    release: () => {
      clearTimeout(timer);
      callerSignal?.removeEventListener('abort', follow);
    },
  };
}

/**
 * The network call to the service at `path`, keeping the offline flag: returns the response
 * whatever its status. With `timeoutMs`, the call is abandoned after that long (and then counts
 * as offline). A call its caller aborts fails with the caller's abort failure and leaves the flag
 * alone; any other failure without an answer sets the flag and raises `OfflineError`.
 */
export async function connectedFetch(
  path: string,
  options: RequestInit = {},
  timeoutMs?: number,
): Promise<Response> {
  const callerSignal = options.signal;
  const limit = timeoutMs === undefined ? null : timeoutSignal(timeoutMs, callerSignal);
  let response: Response;
  try {
    response = await fetch(apiUrl(path), limit ? { ...options, signal: limit.signal } : options);
  } catch (failure) {
    if (callerSignal?.aborted) throw failure;
    setOffline(true);
    throw new OfflineError({ cause: failure });
  } finally {
    limit?.release();
  }
  setOffline(false);
  return response;
}

/** One health probe (no credentials, no tokens). Never fails; its effect is on the flag. */
export async function probeHealth(): Promise<void> {
  try {
    const response = await connectedFetch(HEALTH_PATH, {}, PROBE_INTERVAL_MS);
    await response.body?.cancel();
  } catch {
    // The flag already says what happened.
  }
}

// The window's own view of the network: going offline is believed at once, coming back online
// only once the service answers.
window.addEventListener('offline', () => {
  setOffline(true);
});
window.addEventListener('online', () => {
  void probeHealth();
});
