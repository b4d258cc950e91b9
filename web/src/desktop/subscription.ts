import { listen, type ShellEventHandler, type Unlisten } from './transport';

/**
 * Starts a subscription and returns a function that ends it.
 *
 * The returned function may be called at any time. Called after the subscription is in place,
 * it removes it. Called before, it makes sure the subscription is removed as soon as it arrives,
 * so a screen that goes away early never leaves a listener behind at the shell.
 *
 * `onError` hears a failed subscription, unless the subscription was already ended.
 * Failures of the removal itself are ignored: the caller is gone by then.
 */
export function subscribeWhileMounted(
  subscribe: () => Promise<Unlisten>,
  onError?: (reason: unknown) => void,
): () => void {
  let ended = false;
  let unlisten: Unlisten | undefined;

  const remove = (fn: Unlisten) => {
    fn().catch(() => undefined);
  };

  subscribe().then(
    (fn) => {
      if (ended) remove(fn);
      else unlisten = fn;
    },
    (reason: unknown) => {
      if (!ended) onError?.(reason);
    },
  );

  return () => {
    if (ended) return;
    ended = true;
    if (unlisten) remove(unlisten);
    unlisten = undefined;
  };
}

/** `subscribeWhileMounted` for one shell event. */
export function listenWhileMounted(
  event: string,
  handler: ShellEventHandler,
  onError?: (reason: unknown) => void,
): () => void {
  return subscribeWhileMounted(() => listen(event, handler), onError);
}
