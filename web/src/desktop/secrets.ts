// The session token in the shell's credential store.

import { invoke } from './transport';

/** The stored session token, or null when none is stored. */
export async function readSecret(): Promise<string | null> {
  const token = await invoke('read_session_token');
  return typeof token === 'string' && token !== '' ? token : null;
}

export async function writeSecret(token: string): Promise<void> {
  await invoke('write_session_token', { token });
}

export async function deleteSecret(): Promise<void> {
  await invoke('clear_session_token');
}
