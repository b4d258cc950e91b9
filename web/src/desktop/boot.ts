// What runs between the page loading and the first render, inside the shell.

import { fire } from './bridge';
import { currentTheme, loadToken, THEME_EVENT, type Theme } from './session';

function mirrorNativeTheme(theme: Theme): void {
  fire('menu', (m) => m.setNativeTheme(theme));
}

function onThemeApplied(event: Event): void {
  const theme = (event as CustomEvent<unknown>).detail;
  if (theme === 'light' || theme === 'dark') mirrorNativeTheme(theme);
}

function platformName(): string {
  // The only platform hint WebKit gives; used exactly for the Mac check.
  // eslint-disable-next-line @typescript-eslint/no-deprecated
  return navigator.platform;
}

/**
 * Marks the operating system on the root element, keeps the native window and icon in step with
 * the page's theme from now on, and reads the session token before any request is made.
 */
export async function bootDesktop(): Promise<void> {
  document.documentElement.setAttribute(
    'data-os',
    platformName().startsWith('Mac') ? 'mac' : 'windows',
  );
  // Adding the same listener again is a no-op, so a second boot does not mirror twice.
  window.addEventListener(THEME_EVENT, onThemeApplied);
  mirrorNativeTheme(currentTheme());
  await loadToken();
}
