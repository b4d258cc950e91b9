// Signs a demo account in against the service directly, without the sign-in screen, and returns
// the session token the shell's credential store would hold.
import { TOTP } from 'otpauth';
import { DEMO_PASSWORD, DEMO_TOTP_SECRET } from './service';

async function post(url: string, body: unknown, headers: Record<string, string> = {}) {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...headers },
    body: JSON.stringify(body),
  });
  if (!response.ok) {
    throw new Error(`${url} answered ${String(response.status)}: ${await response.text()}`);
  }
  return response;
}

const STEP_MS = 30_000;
/** The time step whose code was sent last: the service takes each step's code once per account. */
let lastStep = -1;

/** A code of a time step not used yet, waiting for the next step when this one's code was sent. */
async function freshCode(): Promise<string> {
  let step = Math.floor(Date.now() / STEP_MS);
  if (step <= lastStep) {
    await new Promise((resolve) => setTimeout(resolve, (lastStep + 1) * STEP_MS - Date.now() + 250));
    step = Math.floor(Date.now() / STEP_MS);
  }
  lastStep = step;
  return new TOTP({ secret: DEMO_TOTP_SECRET }).generate({ timestamp: step * STEP_MS });
}

/** The session token of `email` (an account of the demo data), second step included. */
export async function signInToken(serviceUrl: string, email: string): Promise<string> {
  const first = await post(`${serviceUrl}/api/auth/sign-in/email`, {
    email,
    password: DEMO_PASSWORD,
  });
  let answer = first;
  const pending = first.headers.get('set-two-factor-token');
  if (pending) {
    const code = await freshCode();
    answer = await post(
      `${serviceUrl}/api/auth/two-factor/verify-totp`,
      { code, trustDevice: false },
      { 'x-two-factor-token': pending },
    );
  }
  const token = answer.headers.get('set-auth-token');
  if (!token) throw new Error(`no session token for ${email}`);
  return token;
}
