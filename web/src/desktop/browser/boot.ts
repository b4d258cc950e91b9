// What runs between the page loading and the first render, in an ordinary browser tab.

import { loadToken } from '../session';

/**
 * A browser tab has no window of its own to mirror the theme to and draws no window controls, so
 * no operating system is marked on the root element. The session lives in an HttpOnly cookie the
 * service keeps; `loadToken` finds no token for scripts, which is the point.
 */
export async function bootDesktop(): Promise<void> {
  await loadToken();
}
