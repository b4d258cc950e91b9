import { Secret, TOTP } from 'otpauth';
import type { OutboxEmail } from '../../src/demo/outbox.js';
import { TEST_PASSWORD, type RunningService } from './helpers.js';

/** A clock the service reads through `now`, moved by the test. */
export function testClock(start = Date.now()) {
  let time = start;
  return {
    now: () => time,
    advance(ms: number) {
      time += ms;
    },
  };
}

export const MINUTE = 60_000;
export const DAY = 24 * 60 * MINUTE;

export function postJson(
  service: RunningService,
  path: string,
  body: unknown,
  headers: Record<string, string> = {},
) {
  return fetch(service.url + path, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...headers },
    body: JSON.stringify(body),
  });
}

export function signIn(
  service: RunningService,
  email: string,
  password = TEST_PASSWORD,
  headers: Record<string, string> = {},
) {
  return postJson(service, '/api/auth/sign-in/email', { email, password }, headers);
}

/** Signs in an account without two-step sign-in and returns its session token. */
export async function sessionOf(
  service: RunningService,
  email: string,
  password = TEST_PASSWORD,
): Promise<string> {
  const res = await signIn(service, email, password);
  const token = res.headers.get('set-auth-token');
  if (res.status !== 200 || !token) throw new Error(`Sign-in of ${email} answered ${res.status}.`);
  return token;
}

export function getSession(service: RunningService, token?: string) {
  return fetch(`${service.url}/api/auth/get-session`, {
    headers: token ? { authorization: `Bearer ${token}` } : {},
  });
}

/** The authenticator code of a base32 key at `timestamp`. */
export function totpCode(secret: string, timestamp: number): string {
  return new TOTP({
    secret: Secret.fromBase32(secret),
    algorithm: 'SHA1',
    digits: 6,
    period: 30,
  }).generate({ timestamp });
}

export async function readOutbox(service: RunningService): Promise<OutboxEmail[]> {
  const res = await fetch(`${service.url}/dev/outbox`);
  if (res.status !== 200) throw new Error(`The outbox answered ${res.status}.`);
  return (await res.json()) as OutboxEmail[];
}

/** The one link in an e-mail's text. */
export function linkIn(email: OutboxEmail): URL {
  const links = email.text.match(/\b[a-z][a-z0-9+.-]*:\/\/\S+/g) ?? [];
  if (links.length !== 1)
    throw new Error(`Expected one link in "${email.subject}", found ${links.length}.`);
  return new URL(links[0]!);
}
