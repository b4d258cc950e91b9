// A browser tab is not a window the page controls; it draws no window controls, and these do
// nothing.

import type { Unlisten } from '../transport';

export function minimize(): Promise<void> {
  return Promise.resolve();
}

export function toggleMaximize(): Promise<void> {
  return Promise.resolve();
}

export function close(): Promise<void> {
  return Promise.resolve();
}

export function isMaximized(): Promise<boolean> {
  return Promise.resolve(false);
}

export function onMaximizedChange(): Promise<Unlisten> {
  return Promise.resolve(() => Promise.resolve());
}
