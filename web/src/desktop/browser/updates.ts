// A browser tab gets the newest client with every load: there is no update to wait for.

import type { Unlisten } from '../transport';

const nothing: Unlisten = () => Promise.resolve();

export function onUpdateReady(): Promise<Unlisten> {
  return Promise.resolve(nothing);
}

export function pendingUpdate(): Promise<string | null> {
  return Promise.resolve(null);
}

export function installUpdate(): Promise<void> {
  return Promise.reject(new Error('Reload the page to get the newest Fenmor.'));
}
