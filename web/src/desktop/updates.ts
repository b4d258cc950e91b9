// The shell's updater: the announcement of a downloaded update, and installing it.

import { invoke, listen, type Unlisten } from './transport';

/** Calls `callback` with the version each time the shell announces a downloaded update. */
export function onUpdateReady(callback: (version: string) => void): Promise<Unlisten> {
  return listen('update-ready', ({ payload }) => {
    const version = (payload as { version?: unknown } | null)?.version;
    if (typeof version === 'string') callback(version);
  });
}

/** The version of an update already downloaded and waiting, or null. */
export async function pendingUpdate(): Promise<string | null> {
  const version = await invoke('pending_update');
  return typeof version === 'string' ? version : null;
}

/** Installs the waiting update; on success the shell restarts the program. */
export async function installUpdate(): Promise<void> {
  await invoke('install_update');
}
