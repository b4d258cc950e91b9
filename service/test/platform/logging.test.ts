import { describe, expect, it } from 'vitest';
import { createSession } from '../../src/auth/sessions.js';
import { findUserByEmail } from '../../src/auth/users.js';
import { sessionOf } from '../support/auth-helpers.js';
import { startService } from '../support/helpers.js';

describe('request log', () => {
  it('writes one line per request and no token, password or query string', async () => {
    const lines: string[] = [];
    const service = await startService({
      logLevel: 'info',
      logStream: { write: (line) => void lines.push(line) },
      setup: (app) => {
        app.post('/api/test/sign-in', async (_request, reply) => {
          reply.header('set-auth-token', 'issued-token-in-header');
          return { ok: true };
        });
        app.post('/api/test/fail', async () => {
          throw new Error('boom');
        });
      },
    });

    const user = findUserByEmail(service.app.db, 'demo@fenmor.local')!;
    const { token } = createSession(service.app.db, user.id);
    const headers = {
      'content-type': 'application/json',
      authorization: `Bearer ${token}`,
      'x-two-factor-token': 'two-factor-secret-value',
      cookie: 'session=cookie-secret-value',
    };
    const body = JSON.stringify({ email: 'demo@fenmor.local', password: 'password-secret-value' });
    let statuses: number[] = [];
    try {
      const answers = await Promise.all([
        fetch(`${service.url}/api/test/sign-in?token=query-secret-value`, { method: 'POST', headers, body }),
        // Malformed JSON whose text holds the password, and a route that fails.
        fetch(`${service.url}/api/test/sign-in`, { method: 'POST', headers, body: body.slice(0, -2) }),
        fetch(`${service.url}/api/test/fail`, { method: 'POST', headers, body }),
      ]);
      statuses = answers.map((res) => res.status);
    } finally {
      // Closing also waits for the last request's line.
      await service.close();
    }
    expect(statuses).toEqual([200, 400, 500]);

    const log = lines.join('');
    const secrets = [
      token,
      'two-factor-secret-value',
      'cookie-secret-value',
      'password-secret-value',
      'query-secret-value',
      'issued-token-in-header',
    ];
    for (const secret of secrets) expect(log).not.toContain(secret);

    const requests = lines
      .map((line) => JSON.parse(line) as Record<string, unknown>)
      .filter((entry) => entry.msg === 'request');
    expect(requests.map(({ method, path, status }) => ({ method, path, status })).sort((a, b) => Number(a.status) - Number(b.status))).toEqual([
      { method: 'POST', path: '/api/test/sign-in', status: 200 },
      { method: 'POST', path: '/api/test/sign-in', status: 400 },
      { method: 'POST', path: '/api/test/fail', status: 500 },
    ]);
    expect(requests.every((entry) => typeof entry.ms === 'number')).toBe(true);
    // The unexpected error itself is logged for the developer.
    expect(log).toContain('boom');
  });

  it('keeps bank-link tokens, which are credentials, out of the logged paths', async () => {
    const lines: string[] = [];
    const service = await startService({ logLevel: 'info', logStream: { write: (line) => void lines.push(line) } });
    let token = '';
    try {
      const session = await sessionOf(service, 'demo@fenmor.local');
      const headers = { authorization: `Bearer ${session}`, 'content-type': 'application/json' };
      const res = await fetch(`${service.url}/api/plaid/link-token`, { method: 'POST', headers, body: '{"hosted":true}' });
      const link = (await res.json()) as { linkToken: string; hostedLinkUrl: string };
      token = link.linkToken;
      await fetch(link.hostedLinkUrl);
      await fetch(`${service.url}/api/plaid/link-sessions/${token}`, { headers });
    } finally {
      await service.close();
    }
    expect(token).not.toBe('');
    expect(lines.join('')).not.toContain(token);
    const paths = lines.map((line) => JSON.parse(line) as Record<string, unknown>).filter((entry) => entry.msg === 'request').map((entry) => entry.path);
    expect(paths).toEqual(expect.arrayContaining(['/link/[redacted]', '/api/plaid/link-sessions/[redacted]', '/api/plaid/link-token']));
  });
});
