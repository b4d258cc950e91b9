import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, statSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import Database from 'better-sqlite3';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { listBackups, restoreBackup, restoreCommand, takeBackup } from '../../src/platform/backups.js';
import { localDay } from '../../src/platform/days.js';
import { DAY, sessionOf, testClock } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';
import { api } from '../support/money-helpers.js';

const tempDirs: string[] = [];
const services: RunningService[] = [];
afterEach(async () => {
  for (const service of services.splice(0)) await service.close();
  for (const dir of tempDirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

function databasePath(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-backups-'));
  tempDirs.push(dir);
  return join(dir, 'data', 'service.sqlite');
}

async function start(dbPath: string, options: Parameters<typeof startService>[0] = {}): Promise<RunningService> {
  const service = await startService({ ...options, env: { FENMOR_DEMO: 'off', FENMOR_DB: dbPath, ...options.env } });
  services.push(service);
  return service;
}

async function stop(service: RunningService): Promise<void> {
  services.splice(services.indexOf(service), 1);
  await service.close();
}

const days = (dbPath: string) => listBackups(dbPath).map((backup) => backup.day).sort();

/** Waits until the backup of `day` is in place. */
async function backupOf(dbPath: string, day: string): Promise<string> {
  await vi.waitFor(() => expect(days(dbPath)).toContain(day), { timeout: 30_000, interval: 20 });
  return listBackups(dbPath).find((backup) => backup.day === day)!.path;
}

const integrity = (path: string) => {
  const db = new Database(path, { readonly: true });
  try {
    return db.pragma('integrity_check', { simple: true });
  } finally {
    db.close();
  }
};

// A demo household and a month of daily copies: room for a loaded machine.
describe('daily backups', { timeout: 180_000 }, () => {
  it('keeps the seven newest days and the newest of four older weeks, private, across a month and a year end', async () => {
    const dbPath = databasePath();
    const clock = testClock(new Date(2026, 11, 1, 12).getTime());
    await start(dbPath, { now: clock.now, housekeepingIntervalMs: 10 });
    await backupOf(dbPath, '2026-12-01');
    // What a service killed in the middle of a copy leaves behind.
    const stale = [`${dbPath}.backup-2026-11-30.partial`, `${dbPath}.backup-2026-11-30.partial-journal`];
    for (const file of stale) writeFileSync(file, 'cut short');

    const walkTo = async (last: string) => {
      while (localDay(clock.now()) < last) {
        clock.advance(DAY);
        await backupOf(dbPath, localDay(clock.now()));
      }
    };
    // 2027-01-02 is a Saturday; weeks run Monday to Sunday.
    await walkTo('2027-01-02');
    expect(days(dbPath)).toEqual([
      '2026-12-06', '2026-12-13', '2026-12-20', '2026-12-26',
      '2026-12-27', '2026-12-28', '2026-12-29', '2026-12-30', '2026-12-31', '2027-01-01', '2027-01-02',
    ]);
    await walkTo('2027-02-03');
    expect(days(dbPath)).toEqual([
      '2027-01-10', '2027-01-17', '2027-01-24', '2027-01-27',
      '2027-01-28', '2027-01-29', '2027-01-30', '2027-01-31', '2027-02-01', '2027-02-02', '2027-02-03',
    ]);
    for (const backup of listBackups(dbPath)) {
      expect(statSync(backup.path).mode & 0o777).toBe(0o600);
      expect(integrity(backup.path)).toBe('ok');
    }
    // Nothing half-written is left beside them.
    for (const file of [...stale, `${dbPath}.backup-2027-02-03.partial`]) expect(existsSync(file)).toBe(false);
  });

  it('a backup taken during a burst of writes restores to a sound database holding every write answered before it began', async () => {
    const dbPath = databasePath();
    const service = await start(dbPath, { env: { FENMOR_DEMO: 'on' } });
    await backupOf(dbPath, localDay(Date.now()));
    const token = await sessionOf(service, 'demo@fenmor.local');
    const { body } = await api<{ rows: { id: string }[] }>(service, token, 'GET', '/api/plaid/transactions');
    const ids = body.rows.map((row) => row.id).slice(0, 40);
    expect(ids.length).toBe(40);

    // Eight writers change notes one after another while a backup is taken in the middle.
    const answered = new Map<string, string>();
    let round = 0;
    let stopWriters = false;
    const writer = async (lane: number) => {
      while (!stopWriters) {
        const id = ids[(round++ * 8 + lane) % ids.length]!;
        const note = `burst ${lane}-${round}`;
        const res = await api(service, token, 'PATCH', `/api/plaid/transactions/${id}`, { note });
        expect(res.status).toBe(200);
        answered.set(id, note);
      }
    };
    const writers = Array.from({ length: 8 }, (_, lane) => writer(lane));
    await vi.waitFor(() => expect(answered.size).toBeGreaterThanOrEqual(20), { timeout: 30_000, interval: 10 });
    const before = new Map(answered);
    const writesBefore = round;
    const backupPath = await takeBackup(service.app.db, dbPath, '2030-01-01');
    const writesDuring = round - writesBefore;
    stopWriters = true;
    await Promise.all(writers);
    expect(writesDuring).toBeGreaterThan(0);
    await stop(service);

    const aside = restoreBackup(dbPath, backupPath);
    expect(aside).not.toBeNull();
    expect(integrity(dbPath)).toBe('ok');
    const restored = new Database(dbPath, { readonly: true });
    try {
      const note = restored.prepare('SELECT note FROM transactions WHERE id = ?').pluck();
      for (const [id, written] of before) {
        // The note written before the backup began, or a later one of the same writers.
        const found = note.get(id) as string | null;
        expect(found).toMatch(/^burst \d+-\d+$/);
        expect(Number(found!.split('-')[1])).toBeGreaterThanOrEqual(Number(written.split('-')[1]));
      }
    } finally {
      restored.close();
    }
  });
});

describe('restoring a backup', () => {
  it('refuses while a service holds the database, then puts the backup back and keeps the replaced database', async () => {
    const dbPath = databasePath();
    const service = await start(dbPath);
    const backup = await backupOf(dbPath, localDay(Date.now()));
    expect(() => restoreBackup(dbPath, backup)).toThrow(/Another Fenmor local service \(process \d+.*\) is using the database/);
    await stop(service);

    // A change made after the backup: the restore takes it away and keeps it aside.
    const live = new Database(dbPath);
    live.pragma('user_version = 42');
    live.close();
    const aside = restoreBackup(dbPath, backup);
    const version = (path: string) => {
      const db = new Database(path, { readonly: true });
      try {
        return db.pragma('user_version', { simple: true });
      } finally {
        db.close();
      }
    };
    expect(version(dbPath)).toBe(0);
    expect(aside).toMatch(/service\.sqlite\.replaced-/);
    expect(version(aside!)).toBe(42);
    expect(statSync(dbPath).mode & 0o777).toBe(0o600);
    // The restored database is the service's again.
    await stop(await start(dbPath));
  });

  it('refuses a backup that is not a sound database, and changes nothing', () => {
    const dbPath = databasePath();
    mkdirSync(dirname(dbPath), { recursive: true, mode: 0o700 });
    const live = new Database(dbPath);
    live.pragma('user_version = 7');
    live.close();
    const bad = `${dbPath}.backup-2026-01-01`;
    writeFileSync(bad, 'not a database at all, just some text that is long enough to be read');
    expect(() => restoreBackup(dbPath, bad)).toThrow(/cannot be restored: the file is not a database/);
    expect(readFileSync(dbPath).subarray(0, 15).toString()).toBe('SQLite format 3');
  });
});

describe('a damaged database at start', () => {
  const damages: { name: string; damage: (path: string) => void; cause: RegExp }[] = [
    { name: 'not a database', damage: (path) => writeFileSync(path, 'x'.repeat(8192)), cause: /the file is not a database/ },
    {
      name: 'a damaged page',
      damage: (path) => {
        const size = statSync(path).size;
        const fd = openSync(path, 'r+');
        // Every page after the first (the schema) written over with noise.
        for (let offset = 4096; offset < size; offset += 4096) writeSync(fd, Buffer.alloc(4096, 0xa5), 0, 4096, offset);
        closeSync(fd);
      },
      cause: /damaged|integrity check/,
    },
  ];

  it.each(damages)('stops with one line naming the newest good backup and the restore command ($name)', async ({ damage, cause }) => {
    const dbPath = databasePath();
    const service = await start(dbPath);
    const good = await backupOf(dbPath, localDay(Date.now()));
    await stop(service);
    // A newer backup that is itself damaged is passed over.
    writeFileSync(`${dbPath}.backup-2099-01-01`, 'not a database either');
    damage(dbPath);

    const failure = await start(dbPath).then(
      () => null,
      (error: Error) => error,
    );
    expect(failure?.name).toBe('StartupError');
    const message = failure!.message;
    expect(message).not.toContain('\n');
    expect(message).toMatch(cause);
    expect(message).toContain(`The database ${dbPath} is damaged`);
    expect(message).toContain(`The newest good backup is ${good} `);
    expect(message).toContain(restoreCommand(dbPath, good));
  });
});
