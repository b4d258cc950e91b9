import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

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
