// A browser tab has no native menu and no native window theme.

import type { Unlisten } from '../transport';

export type { MenuAction } from '../menu';

export function onMenu(): Promise<Unlisten> {
  return Promise.resolve(() => Promise.resolve());
}

/** The page's own theme is all there is to set. */
export function setNativeTheme(): Promise<void> {
  return Promise.resolve();
}
