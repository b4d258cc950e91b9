// The real local finance service as a child process on a free port, with a
// fresh in-memory database: one per test file.
import { spawn, type ChildProcess } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { test } from '@playwright/test';
import { clientOrigin } from './client';
import { freePort } from './ports';

const serviceDir = fileURLToPath(new URL('../../../service', import.meta.url));

export const DEMO_PASSWORD = 'e2e-demo-password-9f3k';
// RFC 4648 base32, 160 bits: the admin account's authenticator secret in tests.
export const DEMO_TOTP_SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';
// The sign-up invite seeded with the demo household; it works once per service.
export const DEMO_INVITE = 'E2E-INVITE-7Q4M';

export interface RunningService {
  url: string;
  port: number;
  stop(): Promise<void>;
  /** Starts it again on the same port and database file, after `stop`. */
  restart(): Promise<void>;
  /** The demo admin's single-use backup codes, as the service printed them at its start. */
  backupCodes(): string[];
}

/** The backup codes in the service's start-up output. */
function printedBackupCodes(output: string): string[] {
  const lines = output.match(/^Backup codes of [^:]+: (.+)$/gm) ?? [];
  const last = lines.at(-1);
  return last
    ? last
        .slice(last.lastIndexOf(': ') + 2)
        .trim()
        .split(/\s+/)
    : [];
}

async function waitForHealth(url: string, child: ChildProcess): Promise<void> {
  const deadline = Date.now() + 30_000;
  for (;;) {
    try {
      if ((await fetch(`${url}/api/health`)).ok) return;
    } catch {
      // not up yet
    }
    if (child.exitCode !== null)
      throw new Error(`the service exited with ${String(child.exitCode)}`);
    if (Date.now() > deadline) throw new Error('the service did not start');
    await new Promise((r) => setTimeout(r, 100));
  }
}

export async function startService(
  clientOrigin: string,
  dbFile = ':memory:',
): Promise<RunningService> {
  const port = await freePort();
  const url = `http://127.0.0.1:${String(port)}`;
  const env = {
    PATH: process.env.PATH ?? '',
    HOME: process.env.HOME ?? '',
    PORT: String(port),
    FENMOR_DB: dbFile,
    FENMOR_DEMO_PASSWORD: DEMO_PASSWORD,
    FENMOR_DEMO_TOTP_SECRET: DEMO_TOTP_SECRET,
    FENMOR_DEMO_INVITE: DEMO_INVITE,
    FENMOR_ALLOWED_ORIGINS: clientOrigin,
    FENMOR_CLIENT_ORIGIN: clientOrigin,
    FENMOR_LOG_LEVEL: 'warn',
  };
  let child: ChildProcess;
  let output = '';
  const start = async () => {
    child = spawn(`${serviceDir}/node_modules/.bin/tsx`, ['src/platform/server.ts'], {
      cwd: serviceDir,
      env,
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    child.stdout?.setEncoding('utf8');
    child.stdout?.on('data', (chunk: string) => {
      output += chunk;
    });
    await waitForHealth(url, child);
  };
  const stop = () =>
    new Promise<void>((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) {
        resolve();
        return;
      }
      child.once('exit', () => {
        resolve();
      });
      child.kill('SIGTERM');
    });
  await start();
  return { url, port, stop, restart: start, backupCodes: () => printedBackupCodes(output) };
}

/** The address of the one link in the newest e-mail to `to` in the service's outbox. */
export async function outboxLink(serviceUrl: string, to: string): Promise<string> {
  const response = await fetch(`${serviceUrl}/dev/outbox`);
  const emails = (await response.json()) as { to: string; text: string }[];
  const email = emails.find((candidate) => candidate.to === to);
  const link = email?.text.match(/\bhttps?:\/\/\S+/)?.[0];
  if (!link) throw new Error(`no e-mail with a link to ${to} in the outbox`);
  return link;
}

/**
 * A freshly seeded service for every test of the calling file, for tests that change the demo
 * household; answers a function giving the running service's address. The test's browser
 * context closes first: a connection it keeps busy would hold the service's shutdown up.
 */
export function serviceForEachTest(): () => string {
  let service: RunningService | undefined;
  test.beforeEach(async () => {
    service = await startService(clientOrigin());
  });
  test.afterEach(async ({ context }) => {
    await context.close();
    await service?.stop();
    service = undefined;
  });
  return () => {
    if (!service) throw new Error('The service runs only during a test.');
    return service.url;
  };
}
