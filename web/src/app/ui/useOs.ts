import { useSyncExternalStore } from 'react';

export type Os = 'windows' | 'mac' | null;

function readOs(): Os {
  const os = document.documentElement.getAttribute('data-os');
  return os === 'windows' || os === 'mac' ? os : null;
}

function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-os'] });
  return () => {
    observer.disconnect();
  };
}

/** The operating system boot reported on the root element (`data-os`). */
export function useOs(): Os {
  return useSyncExternalStore(subscribe, readOs, () => null);
}
