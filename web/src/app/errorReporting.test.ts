import { describe, expect, it, vi } from 'vitest';
import { storeToken } from '../desktop/session';
import { type ErrorReport, rootErrorHandlers, startErrorReporting } from './errorReporting';

const ENDPOINT = 'https://errors.example/report';

function spyFetch() {
  return vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(null, { status: 204 }));
}

function sent(fetchSpy: ReturnType<typeof spyFetch>): ErrorReport[] {
  return fetchSpy.mock.calls.map(([url, init]) => {
    expect(url).toBe(ENDPOINT);
    expect(init?.method).toBe('POST');
    expect(init?.credentials).toBe('omit');
    return JSON.parse(init?.body as string) as ErrorReport;
  });
}

describe('error reporting', () => {
  it('sends nothing anywhere without an endpoint; the root handlers only log', () => {
    const fetchSpy = spyFetch();
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    startErrorReporting({ endpoint: '' });

    rootErrorHandlers.onUncaughtError(new Error('boom'), { componentStack: '' });

    expect(log).toHaveBeenCalledOnce();
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('posts a small desktop report for each kind, with the session token removed', async () => {
    const fetchSpy = spyFetch();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await storeToken('tok-secret-42'); // no shell: held in memory only
    startErrorReporting({ endpoint: ENDPOINT });

    rootErrorHandlers.onCaughtError(new TypeError('request with tok-secret-42 failed'), {
      componentStack: '\n    at Accounts',
    });
    rootErrorHandlers.onRecoverableError(new Error('hydration'), { componentStack: undefined });
    rootErrorHandlers.onUncaughtError(new Error('sent "Bearer tok-secret-42" header'), {
      componentStack: '',
    });
    startErrorReporting({ endpoint: '' });
    rootErrorHandlers.onUncaughtError(new Error('after turning off'), { componentStack: '' });

    const reports = sent(fetchSpy);
    expect(reports.map((r) => [r.kind, r.message])).toEqual([
      ['caught', 'TypeError: request with [redacted] failed'],
      ['recoverable', 'Error: hydration'],
      ['uncaught', 'Error: sent "Bearer [redacted]" header'],
    ]);
    expect(reports[0]).toMatchObject({
      environment: 'desktop',
      tags: { platform: 'desktop' },
      componentStack: '\n    at Accounts',
      path: '/',
    });
    expect(JSON.stringify(reports)).not.toContain('tok-secret-42');
  });
});
