import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiUrl } from './api/apiUrl';
import { prepareTransport } from './flavour';

afterEach(() => {
  vi.unstubAllEnvs();
  delete window.__FENMOR_API_ORIGIN__;
});

describe('build flavours', () => {
  it.each([
    ['production', 'http://127.0.0.1:8787/api/health'],
    ['e2e', 'http://127.0.0.1:5555/api/health'],
  ])('in mode %s a page-set API origin gives %s', (mode, expected) => {
    vi.stubEnv('MODE', mode);
    vi.stubEnv('VITE_API_ORIGIN', 'http://127.0.0.1:8787');
    window.__FENMOR_API_ORIGIN__ = 'http://127.0.0.1:5555/';
    expect(apiUrl('/api/health')).toBe(expected);
  });

  it.each([
    ['production', false],
    ['e2e', true],
  ])('in mode %s a page without a shell gets the stand-in: %s', async (mode, installed) => {
    vi.stubEnv('MODE', mode);
    await prepareTransport();
    expect(window.__FENMOR__ !== undefined).toBe(installed);
    expect(window.__FENMOR_DOUBLE__ !== undefined).toBe(installed);
  });
});
