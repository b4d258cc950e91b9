import { useSyncExternalStore } from 'react';
import { currentTheme, THEME_EVENT, type Theme } from '../../desktop/session';

function subscribe(onChange: () => void): () => void {
  window.addEventListener(THEME_EVENT, onChange);
  return () => {
    window.removeEventListener(THEME_EVENT, onChange);
  };
}

/** The theme the page shows, re-rendering on every change from anywhere in the client. */
export function useTheme(): Theme {
  return useSyncExternalStore(subscribe, currentTheme, () => 'light');
}
