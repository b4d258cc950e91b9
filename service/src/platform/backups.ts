import {
  closeSync,
  copyFileSync,
  existsSync,
  fchmodSync,
  fsyncSync,
  openSync,
  readdirSync,
  realpathSync,
  renameSync,
  rmSync,
  statSync,
} from 'node:fs';
import { basename, dirname, join } from 'node:path';
import Database from 'better-sqlite3';
import { claimDatabase, causeOf, damageOf, type Db } from './db.js';
import { daysBetween, localDay } from './days.js';
import { StartupError } from './errors.js';

/**
 * Backups of the database file, taken by the running service at start and once a day, kept
 * beside the database as "<database>.backup-<YYYY-MM-DD>" (the day of the service's clock),
 * private to the user (0600). The seven newest are the daily copies; of the older ones the newest
 * of each week (Monday to Sunday) is kept for the four newest weeks, and the rest are deleted.
 *
 * A backup is taken with SQLite's backup API on the service's own connection: writes the service
 * makes while it runs are carried into the copy, so the copy is the database as it stood when the
 * backup finished, never a mixture. It is written under a temporary name, checked, and renamed
 * into place, so a backup file is always whole.
 */

export const DAILY_BACKUPS = 7;
export const WEEKLY_BACKUPS = 4;

/** The command that puts a backup back, as the service's own messages name it. */
export function restoreCommand(dbPath: string, backupPath: string): string {
  return `cd service && FENMOR_DB=${dbPath} npm run restore -- ${backupPath}`;
}

/** The database file with every link resolved (as the lock names it), or the path as given. */
function resolvedPath(dbPath: string): string {
  try {
    return realpathSync(dbPath);
  } catch {
    return dbPath;
  }
}

export interface BackupFile {
  path: string;
  day: string;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** The names in the folder of the database at `dbPath` (its links resolved) that match `suffix` after its own name. */
function besideDatabase(dbPath: string, suffix: string): { folder: string; matches: RegExpExecArray[] } {
  const file = resolvedPath(dbPath);
  const folder = dirname(file);
  const pattern = new RegExp(`^${escapeRegExp(basename(file))}${suffix}$`);
  let names: string[];
  try {
    names = readdirSync(folder);
  } catch {
    names = [];
  }
  return { folder, matches: names.map((name) => pattern.exec(name)).filter((match) => match !== null) };
}

/** The backups of the database at `dbPath`, newest first. */
export function listBackups(dbPath: string): BackupFile[] {
  const { folder, matches } = besideDatabase(dbPath, '\\.backup-(\\d{4}-\\d{2}-\\d{2})');
  return matches
    .map((match) => ({ path: join(folder, match[0]), day: match[1]! }))
    .sort((a, b) => (a.day < b.day ? 1 : a.day > b.day ? -1 : 0));
}

/** Monday-to-Sunday weeks counted from the epoch (1970-01-01 was a Thursday). */
function weekOf(day: string): number {
  return Math.floor((daysBetween('1970-01-01', day) + 3) / 7);
}

/** The days to keep of `days` (any order): the seven newest, then the newest of each of four older weeks. */
export function daysToKeep(days: readonly string[]): Set<string> {
  const newestFirst = [...new Set(days)].sort().reverse();
  const keep = new Set(newestFirst.slice(0, DAILY_BACKUPS));
  const weeks = new Set<number>();
  for (const day of newestFirst.slice(DAILY_BACKUPS)) {
    if (weeks.size === WEEKLY_BACKUPS) break;
    const week = weekOf(day);
    if (weeks.has(week)) continue;
    weeks.add(week);
    keep.add(day);
  }
  return keep;
}

/** Words for what is wrong with a database file, or null when it passes SQLite's quick check. */
export function checkDatabaseFile(path: string, check: 'quick_check' | 'integrity_check' = 'quick_check'): string | null {
  let db: Db | null = null;
  try {
    db = new Database(path, { readonly: true, fileMustExist: true });
    return damageOf(db, check);
  } catch (error) {
    return causeOf(error);
  } finally {
    db?.close();
  }
}

/** The newest backup of the database that passes SQLite's quick check, or null. */
export function newestGoodBackup(dbPath: string): BackupFile | null {
  return listBackups(dbPath).find((backup) => checkDatabaseFile(backup.path) === null) ?? null;
}

/**
 * The one line a start with a damaged database ends with: what is wrong, the newest good backup
 * and the command that restores it.
 */
export function damagedDatabaseError(dbPath: string, cause: string): StartupError {
  const backup = newestGoodBackup(dbPath);
  const advice = backup
    ? `The newest good backup is ${backup.path} (${backup.day}); restore it with: ${restoreCommand(dbPath, backup.path)}`
    : 'There is no good backup of it beside it.';
  return new StartupError(`The database ${dbPath} is damaged: ${cause}. ${advice}`);
}

function syncFolder(folder: string): void {
  try {
    const fd = openSync(folder, 'r');
    try {
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
  } catch {
    // Not every file system syncs a folder; the rename itself is what makes the copy whole.
  }
}

/** An empty file private to the user, in place of whatever was at `path`. */
function privateEmptyFile(path: string): void {
  rmSync(path, { force: true });
  const fd = openSync(path, 'wx', 0o600);
  fchmodSync(fd, 0o600);
  closeSync(fd);
}

/**
 * Keeps the days `daysToKeep` keeps and deletes the other backups, and any copy left half-written
 * by a service that was killed while it wrote one.
 */
export function pruneBackups(dbPath: string): void {
  const backups = listBackups(dbPath);
  const keep = daysToKeep(backups.map((backup) => backup.day));
  for (const backup of backups) if (!keep.has(backup.day)) rmSync(backup.path, { force: true });
  const { folder, matches } = besideDatabase(dbPath, '\\.backup-\\d{4}-\\d{2}-\\d{2}\\.partial(?:-journal|-wal|-shm)?');
  for (const match of matches) rmSync(join(folder, match[0]), { force: true });
}

/**
 * Takes a backup of `db` (open on `dbPath`) as the backup of `day`, replacing an earlier one of
 * that day, then prunes the old ones. Resolves to the backup's path.
 */
export async function takeBackup(db: Db, dbPath: string, day: string): Promise<string> {
  const file = resolvedPath(dbPath);
  const target = `${file}.backup-${day}`;
  const partial = `${target}.partial`;
  // A copy cut short (the service killed meanwhile) may have left its journal: it must not be
  // played back into the new copy.
  for (const suffix of ['-journal', '-wal', '-shm']) rmSync(partial + suffix, { force: true });
  privateEmptyFile(partial);
  try {
    await db.backup(partial);
    // The copy carries the database's write-ahead-log mode; as a file of its own it needs none.
    const copy = new Database(partial, { fileMustExist: true });
    let problem: string | null;
    try {
      copy.pragma('journal_mode = DELETE');
      problem = damageOf(copy);
    } finally {
      copy.close();
    }
    if (problem !== null) throw new Error(`the copy is not sound: ${problem}`);
    const fd = openSync(partial, 'r+');
    try {
      fchmodSync(fd, 0o600);
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    renameSync(partial, target);
    syncFolder(dirname(target));
  } catch (error) {
    for (const suffix of ['', '-journal', '-wal', '-shm']) rmSync(partial + suffix, { force: true });
    throw error;
  }
  pruneBackups(dbPath);
  return target;
}

/**
 * The service's backups: one at start and one whenever `due` finds the service's day has moved on
 * since the newest. One runs at a time; `idle` waits for it.
 */
export function backupSchedule(db: Db, dbPath: string, now: () => number, onError: (error: unknown) => void) {
  let running: Promise<void> | null = null;
  let lastDay: string | null = null;
  const run = (day: string) => {
    lastDay = day;
    running = takeBackup(db, dbPath, day).then(
      () => undefined,
      (error: unknown) => {
        // Tried again at the next check.
        lastDay = null;
        onError(error);
      },
    ).finally(() => {
      running = null;
    });
    return running;
  };
  return {
    /** A backup now, as the backup of today. */
    start: () => run(localDay(now())),
    /** A backup when the service's day is not the day of the last one. */
    due: () => {
      const today = localDay(now());
      if (running !== null || today === lastDay || !db.open) return running ?? Promise.resolve();
      return run(today);
    },
    idle: async () => {
      await running;
    },
  };
}

/**
 * Puts the backup at `backupPath` in place of the database at `dbPath`, after checking that no
 * service holds the database and that the backup passes SQLite's integrity check. The database
 * it replaces (with its write-ahead log) is kept beside it as "<database>.replaced-<time>".
 * Returns where the replaced database went, or null when there was none.
 */
export function restoreBackup(dbPath: string, backupPath: string, now: number = Date.now()): string | null {
  if (!existsSync(backupPath)) throw new StartupError(`There is no backup ${backupPath}.`);
  const problem = checkDatabaseFile(backupPath, 'integrity_check');
  if (problem !== null) throw new StartupError(`The backup ${backupPath} cannot be restored: ${problem}.`);
  // The service's own lock: held until the restore is done, so no service starts on a half-put file.
  const release = claimDatabase(dbPath, { pid: process.pid, address: 'restoring a backup' }, now);
  try {
    const file = realpathSync(dbPath);
    const stamp = new Date(now).toISOString().replace(/[:.]/g, '-');
    const aside = `${file}.replaced-${stamp}`;
    // claimDatabase makes an empty file where there was none: nothing to keep then.
    const kept = statSync(file).size > 0 || existsSync(`${file}-wal`);
    const incoming = `${file}.restoring`;
    privateEmptyFile(incoming);
    copyFileSync(backupPath, incoming);
    const fd = openSync(incoming, 'r+');
    try {
      fchmodSync(fd, 0o600);
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    if (kept) {
      renameSync(file, aside);
      if (existsSync(`${file}-wal`)) renameSync(`${file}-wal`, `${aside}-wal`);
    }
    rmSync(`${file}-wal`, { force: true });
    rmSync(`${file}-shm`, { force: true });
    renameSync(incoming, file);
    syncFolder(dirname(file));
    return kept ? aside : null;
  } catch (error) {
    if (error instanceof StartupError) throw error;
    throw new StartupError(`Cannot restore ${backupPath} to ${dbPath}: ${causeOf(error)}.`);
  } finally {
    release();
  }
}
