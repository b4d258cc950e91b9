// The native menu, and the native side of the theme (window appearance and icon).

import type { Theme } from './session';
import { BuiltinCommand, invoke, listen, type Unlisten } from './transport';

/** Payload of the shell's `menu` event. */
export type MenuAction =
  { action: 'navigate'; to: string } | { action: 'toggle-theme' } | { action: 'reload' };

/** Calls `callback` with each native menu action, passed on unchanged. */
export function onMenu(callback: (payload: MenuAction) => void): Promise<Unlisten> {
  return listen('menu', ({ payload }) => {
    callback(payload as MenuAction);
  });
}

/**
 * Sets the native window's appearance and the window icon to `theme`. Both are started at once;
 * completes when both are done, failing with the first failure.
 */
export async function setNativeTheme(theme: Theme): Promise<void> {
  const results = await Promise.allSettled([
    invoke(BuiltinCommand.windowSetTheme, { theme }),
    invoke('set_theme_icon', { theme }),
  ]);
  for (const result of results) {
    if (result.status === 'rejected') throw result.reason;
  }
}
