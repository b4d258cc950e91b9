import { request as httpRequest } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TEST_PASSWORD, startService, type RunningService } from './helpers.js';

interface Answer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  text: string;
}

/** A request with a chosen Host header, as a browser sends after a DNS rebinding. */
function send(
  service: RunningService,
  host: string,
  method: string,
  path: string,
  options: { body?: unknown; form?: string; headers?: Record<string, string> } = {},
): Promise<Answer> {
  const url = new URL(service.url);
  const body = options.form ?? (options.body === undefined ? undefined : JSON.stringify(options.body));
  return new Promise((resolve, reject) => {
    const req = httpRequest(
      {
        host: url.hostname,
        port: url.port,
        method,
        path,
        headers: {
          host,
          ...(options.form !== undefined
            ? { 'content-type': 'application/x-www-form-urlencoded' }
            : body === undefined
              ? {}
              : { 'content-type': 'application/json' }),
          ...options.headers,
        },
      },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk: string) => (text += chunk));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, headers: res.headers, text }));
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

const portOf = (service: RunningService) => new URL(service.url).port;

let service: RunningService;
let port: string;
beforeAll(async () => {
  service = await startService({ env: { FENMOR_ALLOWED_HOSTS: 'fenmor.test, box.lan:9999' } });
  port = portOf(service);
});
afterAll(async () => {
  await service.close();
});

describe('Host', () => {
  it.each([
    ['127.0.0.1:<port>', 200],
    ['localhost:<port>', 200],
    ['LocalHost:<port>', 200],
    ['[::1]:<port>', 200],
    ['fenmor.test:<port>', 200],
    ['box.lan:9999', 200],
    ['attacker.example:<port>', 421],
    ['localhost.attacker.example:<port>', 421],
    ['127.0.0.1:1', 421],
    ['127.0.0.1', 421],
    ['box.lan:<port>', 421],
  ])('%s gets %i before any route', async (host, status) => {
    for (const [method, path] of [
      ['GET', '/api/health'],
      ['GET', '/dev/outbox'],
      ['OPTIONS', '/api/household'],
      ['GET', '/no/such/page'],
    ]) {
      const res = await send(service, host.replace('<port>', port), method!, path!, {
        headers: { origin: 'http://127.0.0.1:4200', 'access-control-request-method': 'GET' },
      });
      if (status === 421) {
        expect(res.status, `${method} ${path}`).toBe(421);
        expect(JSON.parse(res.text)).toEqual({ message: 'This service answers only at its own address.' });
        expect(res.headers['access-control-allow-origin']).toBeUndefined();
      } else {
        expect(res.status, `${method} ${path}`).not.toBe(421);
      }
    }
  });

  it('stops the account takeover from a page whose name points at this machine', async () => {
    const rebound = `attacker.example:${port}`;
    // The page asks for a reset link for an account, reads it from the outbox, and uses it.
    const asked = await send(service, rebound, 'POST', '/api/auth/request-password-reset', {
      body: { email: 'demo@fenmor.local' },
    });
    expect(asked.status).toBe(421);
    const outbox = await send(service, rebound, 'GET', '/dev/outbox');
    expect(outbox.status).toBe(421);
    expect(outbox.text).not.toContain('token=');
    const reset = await send(service, rebound, 'POST', '/api/auth/reset-password', {
      body: { token: 'whatever', newPassword: 'attacker password' },
    });
    expect(reset.status).toBe(421);
    const signIn = await send(service, rebound, 'POST', '/api/auth/sign-in/email', {
      body: { email: 'demo@fenmor.local', password: TEST_PASSWORD },
    });
    expect(signIn.status).toBe(421);
    expect(signIn.headers['set-auth-token']).toBeUndefined();

    // Nothing was sent, and the account still signs in with its own password.
    const emails = JSON.parse((await send(service, `127.0.0.1:${port}`, 'GET', '/dev/outbox')).text) as unknown[];
    expect(emails).toEqual([]);
    const own = await send(service, `127.0.0.1:${port}`, 'POST', '/api/auth/sign-in/email', {
      body: { email: 'demo@fenmor.local', password: TEST_PASSWORD },
    });
    expect(own.status).toBe(200);
  });
});

describe("the service's own pages", () => {
  async function hostedLink(host: string): Promise<{ hostedLinkUrl: string }> {
    const signIn = await send(service, host, 'POST', '/api/auth/sign-in/email', {
      body: { email: 'demo@fenmor.local', password: TEST_PASSWORD },
    });
    const token = signIn.headers['set-auth-token'] as string;
    const res = await send(service, host, 'POST', '/api/plaid/link-token', {
      body: { hosted: true },
      headers: { authorization: `Bearer ${token}` },
    });
    expect(res.status).toBe(200);
    return JSON.parse(res.text) as { hostedLinkUrl: string };
  }

  it('are neither readable by other origins nor framable', async () => {
    const { hostedLinkUrl } = await hostedLink(`127.0.0.1:${port}`);
    const linkPath = new URL(hostedLinkUrl).pathname;
    for (const [path, accept] of [
      ['/dev/outbox', 'application/json'],
      ['/dev/outbox', 'text/html'],
      [linkPath, 'text/html'],
    ]) {
      for (const origin of ['http://127.0.0.1:4200', 'fenmor-app://localhost']) {
        const res = await send(service, `127.0.0.1:${port}`, 'GET', path!, { headers: { origin, accept: accept! } });
        expect(res.status, path).toBe(200);
        expect(res.headers['access-control-allow-origin'], `${path} for ${origin}`).toBeUndefined();
        expect(res.headers['x-frame-options'], path).toBe('DENY');
        expect(res.headers['cross-origin-resource-policy'], path).toBe('same-origin');
        if (accept === 'text/html') expect(res.headers['content-security-policy'], path).toContain("frame-ancestors 'none'");
      }
    }
    const preflight = await send(service, `127.0.0.1:${port}`, 'OPTIONS', '/dev/outbox', {
      headers: { origin: 'http://127.0.0.1:4200', 'access-control-request-method': 'GET' },
    });
    expect(preflight.headers['access-control-allow-origin']).toBeUndefined();
  });

  it('are addressed on the service origin whatever Host a request names', async () => {
    const { hostedLinkUrl } = await hostedLink(`localhost:${port}`);
    expect(hostedLinkUrl).toMatch(new RegExp(`^http://127\\.0\\.0\\.1:${port}/link/link-local-[\\w-]+$`));

    // A finished link goes to the completion page on the same origin.
    const failed = await send(service, `fenmor.test:${port}`, 'POST', new URL(hostedLinkUrl).pathname, { form: 'action=fail' });
    expect(failed.status).toBe(303);
    expect(failed.headers.location).toBe(`http://127.0.0.1:${port}/plaid/complete?status=failed`);
  });

  it('use the configured public origin, which the service also answers', async () => {
    const proxied = await startService({ env: { FENMOR_PUBLIC_ORIGIN: 'https://fenmor.example' } });
    try {
      expect((await send(proxied, 'fenmor.example', 'GET', '/api/health')).status).toBe(200);
      const signIn = await send(proxied, 'fenmor.example', 'POST', '/api/auth/sign-in/email', {
        body: { email: 'demo@fenmor.local', password: TEST_PASSWORD },
      });
      const res = await send(proxied, `127.0.0.1:${portOf(proxied)}`, 'POST', '/api/plaid/link-token', {
        body: { hosted: true },
        headers: { authorization: `Bearer ${signIn.headers['set-auth-token'] as string}` },
      });
      expect((JSON.parse(res.text) as { hostedLinkUrl: string }).hostedLinkUrl).toMatch(/^https:\/\/fenmor\.example\/link\//);
    } finally {
      await proxied.close();
    }
  });
});
