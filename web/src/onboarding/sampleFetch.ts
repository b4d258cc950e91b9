// Sample-data mode: while it is on, the page's network calls to the service's data answer from
// the sample household, writes answer an empty record without reaching the service, and the
// monthly report PDF is the service's sample report. Sign-in and profile calls pass untouched.

import { localDateKey } from '../app/format';
import { sampleAnswer } from './sampleData';

const REPORT_PDF = /^\/api\/reports\/monthly\/[^/]+\/pdf$/;
const SAMPLE_PDF = '/api/reports/demo/pdf';

const json = (body: unknown) =>
  new Response(JSON.stringify(body), {
    status: 200,
    headers: { 'content-type': 'application/json' },
  });

/** The address and method of a call, as `fetch` was given them. */
function callOf(input: RequestInfo | URL, init?: RequestInit): { url: URL; method: string } {
  const address = input instanceof Request ? input.url : input instanceof URL ? input.href : input;
  const method = init?.method ?? (input instanceof Request ? input.method : 'GET');
  return { url: new URL(address, window.location.href), method: method.toUpperCase() };
}

/**
 * `fetch` in sample-data mode over `passOn` (the real one): `clock` gives the moment each answer
 * is built at, and so the sample's today.
 */
export function sampleFetch(
  passOn: typeof fetch,
  clock: () => Date = () => new Date(),
): typeof fetch {
  return (input, init) => {
    const { url, method } = callOf(input, init);
    const path = url.pathname;
    if (
      !path.startsWith('/api/') ||
      path.startsWith('/api/auth/') ||
      path.startsWith('/api/profile/')
    ) {
      return passOn(input, init);
    }
    if (method === 'GET' && REPORT_PDF.test(path)) {
      const sample = new URL(SAMPLE_PDF, url);
      return passOn(input instanceof Request ? new Request(sample, input) : sample.href, init);
    }
    if (method !== 'GET') return Promise.resolve(json({}));
    const now = clock();
    const answer = sampleAnswer(path, url.searchParams, localDateKey(now), now);
    return answer === undefined ? passOn(input, init) : Promise.resolve(json(answer));
  };
}

/** Turns sample-data mode on for the page's `fetch`; returns the operation that turns it off. */
export function installSampleFetch(): () => void {
  // Kept as it is, to be put back; only ever called through `window` below.
  // eslint-disable-next-line @typescript-eslint/unbound-method
  const real = window.fetch;
  const sample = sampleFetch((input, init) => real.call(window, input, init));
  window.fetch = sample;
  return () => {
    // Another layer put over this one since stays in place.
    if (window.fetch === sample) window.fetch = real;
  };
}
