// Loads the bridge modules on first use. Each one is its own chunk; the first caller loads it,
// later callers get the same module. A failed load fails only the call that needed it, and the
// next call tries again.

import { bridgeLoaders } from '../flavour';
import { subscribeWhileMounted } from './subscription';
import type { Unlisten } from './transport';

// Which modules answer (the shell's, or a browser tab's own) is the build's choice.
const loaders = bridgeLoaders;

export type BridgeName = keyof typeof loaders;
export type BridgeModule<N extends BridgeName> = Awaited<ReturnType<(typeof loaders)[N]>>;

const loaded = new Map<BridgeName, Promise<unknown>>();

/** The bridge module `name`, loaded on first use. */
export function loadBridge<N extends BridgeName>(name: N): Promise<BridgeModule<N>> {
  let module = loaded.get(name);
  if (!module) {
    module = loaders[name]();
    loaded.set(name, module);
    module.catch(() => {
      if (loaded.get(name) === module) loaded.delete(name);
    });
  }
  return module as Promise<BridgeModule<N>>;
}

/** Loads a bridge module and runs `call` on it, without waiting and ignoring any failure. */
export function fire<N extends BridgeName>(
  name: N,
  call: (module: BridgeModule<N>) => Promise<unknown>,
): void {
  loadBridge(name)
    .then(call)
    .catch(() => undefined);
}

/** Window buttons drawn by the page; they never report failure. */
export const windowButtons = {
  minimize: () => {
    fire('window', (w) => w.minimize());
  },
  toggleMaximize: () => {
    fire('window', (w) => w.toggleMaximize());
  },
  close: () => {
    fire('window', (w) => w.close());
  },
};

/** Opens `url` with the system's default handler; failures are ignored. */
export function openExternalUrl(url: string): void {
  fire('links', (l) => l.openExternal(url));
}

/**
 * Starts a subscription through a bridge module and returns the function that ends it, following
 * the rule of `subscribeWhileMounted` (a subscription that completes after the end is removed).
 */
export function subscribeBridge<N extends BridgeName>(
  name: N,
  subscribe: (module: BridgeModule<N>) => Promise<Unlisten>,
  onError?: (reason: unknown) => void,
): () => void {
  return subscribeWhileMounted(() => loadBridge(name).then(subscribe), onError);
}
