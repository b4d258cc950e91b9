import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { loadConfig } from '../src/platform/config.js';
import { keepDemoSecrets } from '../src/demo/demo-secrets.js';
import { TEST_PASSWORD } from './support/helpers.js';

const serviceDir = fileURLToPath(new URL('..', import.meta.url));

const tempDirs: string[] = [];
function tempDir(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-start-'));
  tempDirs.push(dir);
  return dir;
}
afterEach(() => {
  for (const dir of tempDirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

interface Started {
  /** What the terminal showed up to the end of the start-up block. */
  banner: string;
  url: string;
  /** Stops the service and answers everything it wrote to its standard output. */
  stop(): Promise<string>;
}

/** Runs the service as `npm start` does, and waits for its start-up block. */
function startCli(env: Record<string, string>): Promise<Started> {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/server.ts'], {
    cwd: serviceDir,
    env: { PATH: process.env.PATH ?? '', PORT: '0', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  let errors = '';
  child.stderr.setEncoding('utf8').on('data', (chunk: string) => (errors += chunk));
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  return new Promise((resolve, reject) => {
    child.stdout.setEncoding('utf8').on('data', (chunk: string) => {
      output += chunk;
      const url = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output)?.[1];
      if (url && output.includes('Ctrl+C')) {
        resolve({
          banner: output,
          url,
          stop: async () => {
            child.kill('SIGTERM');
            await exited;
            return output;
          },
        });
      }
    });
    void exited.then(() => reject(new Error(`The service exited: ${output}${errors}`)));
  });
}

describe('the start-up block and the demo secrets file', () => {
  it('keeps the secrets in a private file, points at it at every start, and logs requests to a file', async () => {
    const data = join(tempDir(), 'fenmor');
    const env = { FENMOR_DB: join(data, 'service.sqlite') };
    const secretsPath = join(data, 'demo-secrets.txt');
    const logPath = join(data, 'service.log');

    const first = await startCli(env);
    const secrets = readFileSync(secretsPath, 'utf8');
    const password = /^Password of every demo account: (\S+)$/m.exec(secrets)?.[1];
    expect(password).toMatch(/^[\w-]{24}$/);
    expect(secrets).toMatch(/^Backup codes of admin@fenmor\.local, each works once: (\S+ ){9}\S+$/m);
    expect(secrets).toMatch(/^Sign-up invite code, works once: FENMOR-\S+$/m);
    expect(secrets).toContain('otpauth://totp/');
    expect(statSync(secretsPath).mode & 0o777).toBe(0o600);
    expect(statSync(logPath).mode & 0o777).toBe(0o600);

    // The block says where to sign in and where the secrets are, without showing them.
    expect(first.banner).toContain(`Secrets   password, two-step key, backup codes, invite: ${secretsPath}`);
    expect(first.banner).toContain('Sign in   demo@fenmor.local');
    expect(first.banner).toContain(`E-mails   ${first.url}/dev/outbox`);
    expect(first.banner).toContain(`Log       ${logPath}`);
    expect(first.banner).not.toContain(password);

    // The password in the file signs in; the request goes to the log file, not the terminal.
    const signIn = await fetch(`${first.url}/api/auth/sign-in/email`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ email: 'demo@fenmor.local', password }),
    });
    expect(signIn.status).toBe(200);
    const firstOutput = await first.stop();
    expect(firstOutput).not.toContain('sign-in');
    expect(firstOutput.trim().split('\n').length).toBeLessThanOrEqual(8);
    expect(readFileSync(logPath, 'utf8')).toContain('"path":"/api/auth/sign-in/email"');

    // A later start keeps the accounts and the file, and says the same; the last run's log is kept aside.
    const second = await startCli(env);
    await second.stop();
    expect(second.banner).toContain(`Secrets   password, two-step key, backup codes, invite: ${secretsPath}`);
    expect(readFileSync(secretsPath, 'utf8')).toBe(secrets);
    expect(readFileSync(`${logPath}.1`, 'utf8')).toContain('"path":"/api/auth/sign-in/email"');
  }, 60_000);

  it('prints the secrets of an in-memory database once, with the block', async () => {
    const started = await startCli({ FENMOR_DB: ':memory:', FENMOR_DEMO_PASSWORD: TEST_PASSWORD, FENMOR_LOG_LEVEL: 'warn' });
    await started.stop();
    expect(started.banner).toMatch(/^Backup codes of admin@fenmor\.local, each works once: (\S+ ){9}\S+$/m);
    expect(started.banner).toContain('Password of every demo account: the value FENMOR_DEMO_PASSWORD had');
    expect(started.banner).not.toContain(TEST_PASSWORD);
  }, 60_000);
});

describe('keepDemoSecrets', () => {
  it('says when demo data from before has no secrets file, and prints them when the file cannot be written', () => {
    const data = tempDir();
    const config = loadConfig({ FENMOR_DB: join(data, 'service.sqlite') });
    expect(keepDemoSecrets(config, false, new Date())).toEqual({
      kind: 'lost',
      path: join(data, 'demo-secrets.txt'),
      dbPath: config.dbPath,
    });

    // A file where the data folder should be: nothing can be written under it.
    const blocked = join(data, 'blocked');
    writeFileSync(blocked, '');
    const unwritable = loadConfig({ FENMOR_DB: join(blocked, 'service.sqlite') });
    const note = keepDemoSecrets(unwritable, true, new Date());
    expect(note.kind).toBe('inline');
    expect(note.kind === 'inline' && note.lines.join('\n')).toContain(`Password of every demo account: ${unwritable.demoPassword}`);
  });
});
