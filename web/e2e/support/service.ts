// The real local finance service as a child process on a free port, with a
// fresh in-memory database: one per test file.
import { spawn, type ChildProcess } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { freePort } from './ports';

const serviceDir = fileURLToPath(new URL('../../../service', import.meta.url));

export const DEMO_PASSWORD = 'e2e-demo-password-9f3k';
// RFC 4648 base32, 160 bits: the admin account's authenticator secret in tests.
export const DEMO_TOTP_SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';

export interface RunningService {
  url: string;
  port: number;
  stop(): Promise<void>;
  /** Starts it again on the same port and database file, after `stop`. */
  restart(): Promise<void>;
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
    FENMOR_ALLOWED_ORIGINS: clientOrigin,
    FENMOR_CLIENT_ORIGIN: clientOrigin,
    FENMOR_LOG_LEVEL: 'warn',
  };
  let child: ChildProcess;
  const start = async () => {
    child = spawn(`${serviceDir}/node_modules/.bin/tsx`, ['src/server.ts'], {
      cwd: serviceDir,
      env,
      stdio: ['ignore', 'ignore', 'inherit'],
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
  return { url, port, stop, restart: start };
}
