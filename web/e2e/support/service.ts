// The real local finance service as a child process on a free port, with a
// fresh database: one per test file (or per test).
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from '@playwright/test';
import { clientOrigin } from './client';
import { freePort } from './ports';

const serviceDir = fileURLToPath(new URL('../../../service', import.meta.url));
const webDist = fileURLToPath(new URL('../../dist-web', import.meta.url));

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
  return runService(port, {
    FENMOR_DB: dbFile,
    FENMOR_ALLOWED_ORIGINS: clientOrigin,
    FENMOR_CLIENT_ORIGIN: clientOrigin,
  });
}

/**
 * The service serving the browser build (web/dist-web) from its own origin, the way `make run`
 * does without a display: one address for the pages, the API and the bank's hosted page. It keeps
 * its data in a database file of its own in a temporary folder, removed when it stops.
 */
export async function startWebService(): Promise<RunningService> {
  if (!existsSync(`${webDist}/index.html`)) {
    throw new Error('web/dist-web is missing: run `npm run build:web` first');
  }
  const port = await freePort();
  const url = `http://127.0.0.1:${String(port)}`;
  const dataDir = mkdtempSync(join(tmpdir(), 'fenmor-e2e-web-'));
  const service = await runService(port, {
    FENMOR_DB: join(dataDir, 'service.sqlite'),
    FENMOR_WEB_ROOT: webDist,
    FENMOR_CLIENT_ORIGIN: url,
  }).catch((error: unknown) => {
    rmSync(dataDir, { recursive: true, force: true });
    throw error;
  });
  return {
    ...service,
    stop: async () => {
      await service.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/**
 * The service started without the demo (a household of one's own), with a database file in a
 * temporary folder removed when it stops. E-mails go to `outboxFile`.
 */
export async function startOwnService(
  clientOrigin: string,
): Promise<RunningService & { outboxFile: string }> {
  const port = await freePort();
  const dataDir = mkdtempSync(join(tmpdir(), 'fenmor-e2e-own-'));
  const service = await runService(port, {
    FENMOR_DEMO: 'off',
    FENMOR_DB: join(dataDir, 'service.sqlite'),
    FENMOR_ALLOWED_ORIGINS: clientOrigin,
    FENMOR_CLIENT_ORIGIN: clientOrigin,
  }).catch((error: unknown) => {
    rmSync(dataDir, { recursive: true, force: true });
    throw error;
  });
  return {
    ...service,
    outboxFile: join(dataDir, 'outbox.txt'),
    stop: async () => {
      await service.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/** Runs the service on `port` with the test's demo secrets and `settings`. */
async function runService(port: number, settings: Record<string, string>): Promise<RunningService> {
  const url = `http://127.0.0.1:${String(port)}`;
  const env = {
    PATH: process.env.PATH ?? '',
    HOME: process.env.HOME ?? '',
    PORT: String(port),
    FENMOR_DEMO_PASSWORD: DEMO_PASSWORD,
    FENMOR_DEMO_TOTP_SECRET: DEMO_TOTP_SECRET,
    FENMOR_DEMO_INVITE: DEMO_INVITE,
    FENMOR_LOG_LEVEL: 'warn',
    ...settings,
  };
  let child: ChildProcess;
  let output = '';
  const start = async () => {
    child = spawn(`${serviceDir}/node_modules/.bin/tsx`, ['src/server.ts'], {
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
