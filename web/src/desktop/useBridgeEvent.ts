import { useEffect, useEffectEvent } from 'react';
import { subscribeBridge, type BridgeModule, type BridgeName } from './bridge';
import type { Unlisten } from './transport';

/**
 * Subscribes through bridge module `name` while the calling component is mounted, for example
 * `useBridgeEvent('menu', (m, h) => m.onMenu(h), handleMenu)`. The latest `handler` is always
 * the one called; re-rendering does not resubscribe. A subscription that completes after the
 * component went away is removed as soon as it arrives.
 */
export function useBridgeEvent<N extends BridgeName, A extends unknown[]>(
  name: N,
  subscribe: (module: BridgeModule<N>, handler: (...args: A) => void) => Promise<Unlisten>,
  handler: (...args: A) => void,
  onError?: (reason: unknown) => void,
): void {
  const onEvent = useEffectEvent((...args: A) => {
    handler(...args);
  });
  const start = useEffectEvent((module: BridgeModule<N>) =>
    subscribe(module, (...args: A) => {
      onEvent(...args);
    }),
  );
  const onFailure = useEffectEvent((reason: unknown) => onError?.(reason));

  useEffect(
    () =>
      subscribeBridge(
        name,
        (module) => start(module),
        (reason) => {
          onFailure(reason);
        },
      ),
    [name],
  );
}
