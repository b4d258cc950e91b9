import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openDatabase } from '../../src/platform/db.js';
import { StartupError } from '../../src/platform/errors.js';
import { logFileOn } from '../../src/start-up.js';
import { hashToken } from '../../src/auth/sessions.js';
import { DAY, sessionOf, testClock } from '../support/auth-helpers.js';
import { TEST_PASSWORD, startService, type RunningService } from '../support/helpers.js';
import { api } from '../support/money-helpers.js';

const SERVICE_DIR = fileURLToPath(new URL('../..', import.meta.url));

const tempDirs: string[] = [];
const started: RunningService[] = [];
function tempDir(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-data-'));
  tempDirs.push(dir);
  return dir;
}
afterEach(async () => {
  await Promise.all(started.splice(0).map((service) => service.close()));
  for (const dir of tempDirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

async function startOnFile(dbPath: string, options: Parameters<typeof startService>[0] = {}) {
  const service = await startService({ ...options, env: { FENMOR_DB: dbPath, ...options.env } });
  started.push(service);
  return service;
}

const modeOf = (path: string) => (statSync(path).mode & 0o777).toString(8);

/**
 * Runs the service's own entry point until it exits (or, should it start after all, stops it);
 * what it printed and its exit code.
 */
function runEntry(env: Record<string, string>): Promise<{ code: number | null; stdout: string; stderr: string }> {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, ['--import', 'tsx', 'src/server.ts'], {
      cwd: SERVICE_DIR,
      env: { PATH: process.env.PATH, HOME: tempDir(), FENMOR_DEMO_PASSWORD: TEST_PASSWORD, FENMOR_LOG_LEVEL: 'silent', PORT: '0', ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk: Buffer) => {
      stdout += chunk.toString();
      if (stdout.includes('listening on')) child.kill('SIGTERM');
    });
    child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
    child.on('error', reject);
    child.on('exit', (code) => resolve({ code, stdout, stderr }));
  });
}

/** Each start on a new file seeds a year of demo money, which a busy machine takes a while over. */
const SEEDING = { timeout: 120_000 };

describe('data files', SEEDING, () => {
  it('are private to the user: the folder 0700, the database and its WAL and shared-memory files 0600', async () => {
    const dir = tempDir();
    const fresh = join(dir, 'fenmor', 'service.sqlite');
    const service = await startOnFile(fresh);
    await sessionOf(service, 'demo@fenmor.local');
    expect(modeOf(join(dir, 'fenmor'))).toBe('700');
    for (const file of [fresh, `${fresh}-wal`, `${fresh}-shm`, `${fresh}.lock`]) expect(modeOf(file), file).toBe('600');
    await service.close();

    // A database an earlier version left readable by everyone is made private on start.
    for (const file of [fresh, `${fresh}-wal`, `${fresh}-shm`]) if (existsSync(file)) chmodSync(file, 0o644);
    await startOnFile(fresh);
    expect(modeOf(fresh)).toBe('600');
  });

  it('have one writer: a second service on the same file does not start while the first runs', async () => {
    const path = join(tempDir(), 'service.sqlite');
    const first = await startOnFile(path);
    const second = startOnFile(path);
    await expect(second).rejects.toThrow(StartupError);
    await expect(second).rejects.toThrow(`is using the database ${path}`);
    await expect(second).rejects.toThrow(`process ${process.pid}`);
    await first.close();
    // Once the first has stopped, the file is free.
    const third = await startOnFile(path);
    expect((await sessionOf(third, 'demo@fenmor.local')).length).toBeGreaterThan(0);
  });

  it('let a transaction that reads, then writes, wait for another writer to finish', async () => {
    const path = join(tempDir(), 'service.sqlite');
    const db = openDatabase(path);
    try {
      // Another connection holds the write lock for a moment, from another process.
      const writer = spawn(
        process.execPath,
        [
          '-e',
          `const Database = require('better-sqlite3');
           const db = new Database(${JSON.stringify(path)});
           db.exec('BEGIN IMMEDIATE');
           db.prepare("INSERT INTO households (id, name, created_at) VALUES ('other', 'Other', 'now')").run();
           process.stdout.write('locked\\n');
           Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 300);
           db.exec('COMMIT');`,
        ],
        { cwd: SERVICE_DIR, stdio: ['ignore', 'pipe', 'inherit'] },
      );
      const exited = new Promise((resolve) => writer.on('exit', resolve));
      await new Promise((resolve) => writer.stdout.once('data', resolve));

      db.transaction(() => {
        const count = db.prepare('SELECT COUNT(*) FROM households').pluck().get() as number;
        db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run('mine', `After ${count}`, 'now');
      })();
      await exited;
      expect(db.prepare('SELECT id, name FROM households ORDER BY id').all()).toEqual([
        { id: 'mine', name: 'After 1' },
        { id: 'other', name: 'Other' },
      ]);
    } finally {
      db.close();
    }
  });

  it('are cleared of expired sessions, sign-in steps, devices and links on start and while running', async () => {
    const clock = testClock();
    const path = join(tempDir(), 'service.sqlite');
    const plant = async (service: RunningService) => {
      const db = service.app.db;
      const userId = db.prepare("SELECT id FROM users WHERE email = 'demo@fenmor.local'").pluck().get() as string;
      const householdId = db.prepare('SELECT id FROM households').pluck().get() as string;
      const at = (offset: number) => new Date(clock.now() + offset).toISOString();
      for (const [name, offset] of [['expired', -1000], ['live', DAY]] as const) {
        const hash = hashToken(`${name}-${offset}-${clock.now()}`);
        db.prepare('INSERT INTO sessions (token_hash, user_id, expires_at, created_at) VALUES (?, ?, ?, ?)').run(hash, userId, at(offset), at(-DAY));
        db.prepare('INSERT INTO pending_two_factor (token_hash, user_id, expires_at, created_at) VALUES (?, ?, ?, ?)').run(hash, userId, at(offset), at(-DAY));
        db.prepare('INSERT INTO trusted_devices (token_hash, user_id, expires_at, created_at) VALUES (?, ?, ?, ?)').run(hash, userId, at(offset), at(-DAY));
        db.prepare("INSERT INTO account_tokens (token_hash, user_id, purpose, expires_at, created_at) VALUES (?, ?, 'reset-password', ?, ?)").run(hash, userId, at(offset), at(-DAY));
        // Bank links answer their status for an hour past their end.
        db.prepare("INSERT INTO link_sessions (token_hash, household_id, user_id, kind, used, created_at, expires_at) VALUES (?, ?, ?, 'new', 1, ?, ?)").run(
          hash,
          householdId,
          userId,
          at(-DAY),
          at(offset === -1000 ? -2 * 60 * 60 * 1000 : -30 * 60 * 1000),
        );
      }
    };
    const counts = (service: RunningService) =>
      Object.fromEntries(
        ['sessions', 'pending_two_factor', 'trusted_devices', 'account_tokens', 'link_sessions'].map((table) => [
          table,
          service.app.db.prepare(`SELECT COUNT(*) FROM ${table}`).pluck().get(),
        ]),
      );
    const ones = { sessions: 1, pending_two_factor: 1, trusted_devices: 1, account_tokens: 1, link_sessions: 1 };

    const first = await startOnFile(path, { now: clock.now });
    await plant(first);
    await first.close();
    const second = await startOnFile(path, { now: clock.now, housekeepingIntervalMs: 20 });
    expect(counts(second)).toEqual(ones);

    // While it runs: a day later the rest has expired too.
    clock.advance(DAY);
    await vi.waitFor(() => expect(counts(second)).toEqual({ ...ones, sessions: 0, pending_two_factor: 0, trusted_devices: 0, account_tokens: 0, link_sessions: 0 }), {
      timeout: 10_000,
      interval: 20,
    });
  });
});

describe('a full disk', SEEDING, () => {
  it('answers a write with 507 and a clear message, and works again once there is room', async () => {
    const clock = testClock(Date.parse('2025-06-20T10:00:00Z'));
    const service = await startService({ now: clock.now });
    started.push(service);
    const owner = await sessionOf(service, 'demo@fenmor.local');
    const items = await api<Array<{ id: string; institutionName: string }>>(service, owner, 'GET', '/api/plaid/items');
    const bank = items.body.find((item) => item.institutionName === 'First Platypus Bank')!;
    clock.advance(5 * DAY);

    const db = service.app.db;
    const pages = db.pragma('page_count', { simple: true }) as number;
    db.pragma(`max_page_count = ${pages}`);
    const full = await api(service, owner, 'POST', `/api/plaid/items/${bank.id}/sync`);
    expect(full.status).toBe(507);
    expect(full.body).toEqual({ message: 'The disk is full, so the change was not saved. Free some space and try again.' });

    db.pragma(`max_page_count = ${pages * 4}`);
    expect((await api(service, owner, 'POST', `/api/plaid/items/${bank.id}/sync`)).status).toBe(200);
  });

  it('answers 507 all the same when the log file is on the full disk too, and keeps answering', async () => {
    const clock = testClock(Date.parse('2025-06-20T10:00:00Z'));
    // Every write to /dev/full fails as on a full disk (ENOSPC).
    const log = logFileOn(openSync('/dev/full', 'w'));
    const service = await startOnFile(join(tempDir(), 'service.sqlite'), { now: clock.now, logLevel: 'info', logStream: log });
    try {
      const owner = await sessionOf(service, 'demo@fenmor.local');
      const items = await api<Array<{ id: string; institutionName: string }>>(service, owner, 'GET', '/api/plaid/items');
      expect(items.status).toBe(200);
      const bank = items.body.find((item) => item.institutionName === 'First Platypus Bank')!;
      clock.advance(5 * DAY);

      const db = service.app.db;
      const pages = db.pragma('page_count', { simple: true }) as number;
      db.pragma(`max_page_count = ${pages}`);
      const full = await api(service, owner, 'POST', `/api/plaid/items/${bank.id}/sync`);
      expect(full).toEqual({ status: 507, body: { message: 'The disk is full, so the change was not saved. Free some space and try again.' } });

      db.pragma(`max_page_count = ${pages * 4}`);
      expect((await api(service, owner, 'POST', `/api/plaid/items/${bank.id}/sync`)).status).toBe(200);
    } finally {
      log.close();
    }
  });
});

describe('start-up failures', SEEDING, () => {
  it.each([
    [
      'a database folder that cannot be made',
      (dir: string) => {
        writeFileSync(join(dir, 'not-a-folder'), '');
        return join(dir, 'not-a-folder', 'fenmor', 'service.sqlite');
      },
      (path: string) => `Cannot open the database ${path}: its folder`,
    ],
    [
      'a file that is not a database',
      (dir: string) => {
        writeFileSync(join(dir, 'notes.sqlite'), 'plain text, not a database '.repeat(100));
        return join(dir, 'notes.sqlite');
      },
      (path: string) => `The database ${path} is damaged: the file is not a database. There is no good backup of it beside it.`,
    ],
    [
      'a database another service is using',
      async (dir: string) => {
        const path = join(dir, 'service.sqlite');
        await startOnFile(path);
        return path;
      },
      (path: string) => `Another Fenmor local service (process ${process.pid}, since `,
    ],
    [
      'a database another service is using, reached through a link to the file',
      async (dir: string) => {
        await startOnFile(join(dir, 'service.sqlite'));
        symlinkSync(join(dir, 'service.sqlite'), join(dir, 'linked.sqlite'));
        return join(dir, 'linked.sqlite');
      },
      () => `Another Fenmor local service (process ${process.pid}, since `,
    ],
    [
      'a database another service is using, reached through a link to its folder',
      async (dir: string) => {
        mkdirSync(join(dir, 'data'));
        await startOnFile(join(dir, 'data', 'service.sqlite'));
        symlinkSync(join(dir, 'data'), join(dir, 'linked-data'));
        return join(dir, 'linked-data', 'service.sqlite');
      },
      () => `Another Fenmor local service (process ${process.pid}, since `,
    ],
  ])('print one line naming the path and the cause for %s, and exit 1', async (_case, setUp, expected) => {
    const path = await setUp(tempDir());
    const { code, stdout, stderr } = await runEntry({ FENMOR_DB: path });
    expect(code).toBe(1);
    expect(stdout).toBe('');
    const lines = stderr.trimEnd().split('\n');
    expect(lines, stderr).toHaveLength(1);
    expect(lines[0]).toContain(expected(path));
    expect(lines[0]).toContain(path);
  });

  it('leave the running service its log when a second one finds the database taken', async () => {
    const dir = tempDir();
    const path = join(dir, 'service.sqlite');
    const logPath = join(dir, 'service.log');
    await startOnFile(path);
    writeFileSync(logPath, 'the running service writes here\n');

    const { code } = await runEntry({ FENMOR_DB: path });
    expect(code).toBe(1);
    expect(readFileSync(logPath, 'utf8')).toBe('the running service writes here\n');
    expect(existsSync(`${logPath}.1`)).toBe(false);
  });

  it('print one line naming the log file when it cannot be opened, and exit 1', async () => {
    const dir = tempDir();
    writeFileSync(join(dir, 'a-file'), '');
    const logPath = join(dir, 'a-file', 'service.log');
    const { code, stdout, stderr } = await runEntry({ FENMOR_DB: join(dir, 'service.sqlite'), FENMOR_LOG_FILE: logPath });
    expect(code).toBe(1);
    expect(stdout).toBe('');
    const lines = stderr.trimEnd().split('\n');
    expect(lines, stderr).toHaveLength(1);
    expect(lines[0]).toContain(`Cannot open the log file ${logPath}: a part of the path is a file, not a folder.`);
  });
});
