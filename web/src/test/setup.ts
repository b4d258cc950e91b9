import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

// findBy… and waitFor give up after 1 s by default; answers from the in-process service can take
// longer than that on a loaded machine.
configure({ asyncUtilTimeout: 5_000 });

afterEach(() => {
  cleanup();
  delete window.__FENMOR__;
  delete window.__FENMOR_DOUBLE__;
  window.localStorage.clear();
  for (const name of ['data-theme', 'data-os', 'data-platform']) {
    document.documentElement.removeAttribute(name);
  }
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});
