import { useEffect, useEffectEvent } from 'react';
import { listenWhileMounted } from './subscription';
import type { ShellEvent } from './transport';

/**
 * Subscribes to a shell event while the calling component is mounted.
 * The latest `handler` is always the one called; changing it does not resubscribe.
 */
export function useShellEvent(
  event: string,
  handler: (event: ShellEvent) => void,
  onError?: (reason: unknown) => void,
): void {
  const onEvent = useEffectEvent(handler);
  const onFailure = useEffectEvent((reason: unknown) => onError?.(reason));

  useEffect(
    () =>
      listenWhileMounted(
        event,
        (e) => {
          onEvent(e);
        },
        (reason) => {
          onFailure(reason);
        },
      ),
    [event],
  );
}
