// The finance service as a table of answers, for page tests that need no real service.
import { vi } from 'vitest';

export interface Answer {
  status: number;
  body?: unknown;
}
/** Answers by "METHOD /path"; a list answers in turn, its last entry repeating. */
export type Answers = Record<string, Answer | Answer[]>;

/** One request the page made. */
export interface Seen {
  key: string;
  url: URL;
  body: unknown;
}

/** Replaces `fetch` with the table; unknown requests answer 404. Returns the requests seen, in order. */
export function stubService(answers: Answers): Seen[] {
  const seen: Seen[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((input: string | URL, init?: RequestInit) => {
      const url = new URL(input);
      const key = `${init?.method ?? 'GET'} ${url.pathname}`;
      const turn = seen.filter((s) => s.key === key).length;
      seen.push({ key, url, body: typeof init?.body === 'string' ? JSON.parse(init.body) : null });
      const entry = answers[key];
      const answer = Array.isArray(entry) ? entry[Math.min(turn, entry.length - 1)] : entry;
      const { status, body } = answer ?? { status: 404, body: { message: 'Not found' } };
      return Promise.resolve(
        new Response(body === undefined ? null : JSON.stringify(body), {
          status,
          headers: { 'content-type': 'application/json' },
        }),
      );
    }),
  );
  return seen;
}
