import { accessSync, chmodSync, closeSync, constants, mkdirSync, openSync, realpathSync } from 'node:fs';
import { dirname } from 'node:path';
import Database from 'better-sqlite3';
import { StartupError } from './errors.js';
import { registerFold } from './fold.js';
import { migrations as allMigrations } from './migrations/index.js';

export type Db = Database.Database;

export interface Migration {
  /** Positive, strictly increasing across the list. */
  version: number;
  name: string;
  /** Runs inside a transaction together with its row in schema_migrations. */
  up(db: Db): void;
}

export function isMemoryPath(path: string): boolean {
  return path === ':memory:';
}

/** Files SQLite keeps beside a database in WAL mode. */
const SIDE_FILE_SUFFIXES = ['-wal', '-shm'];

/** Words for the file-system errors a person can act on. */
const FILE_ERROR_CAUSES: Record<string, string> = {
  EACCES: 'permission denied',
  EPERM: 'permission denied',
  EROFS: 'the file system is read-only',
  ENOTDIR: 'a part of the path is a file, not a folder',
  EEXIST: 'a part of the path is a file, not a folder',
  EISDIR: 'it is a folder, not a file',
  ENOSPC: 'the disk is full',
  ELOOP: 'the path has a loop of links',
  ENAMETOOLONG: 'the path is too long',
};

/** Words for the SQLite errors of opening a file that a person can act on. */
const SQLITE_ERROR_CAUSES: Record<string, string> = {
  SQLITE_READONLY: 'the file is read-only',
  SQLITE_NOTADB: 'the file is not a database',
  SQLITE_CORRUPT: 'the file is damaged',
  SQLITE_FULL: 'the disk is full',
  SQLITE_IOERR: 'the disk could not be read or written',
  SQLITE_PERM: 'permission denied',
};

/** Words for why a file could not be made or opened, for a one-line start-up failure. */
export function causeOf(error: unknown): string {
  const code = (error as { code?: unknown } | null)?.code;
  if (typeof code === 'string') {
    const known = FILE_ERROR_CAUSES[code] ?? SQLITE_ERROR_CAUSES[code] ?? SQLITE_ERROR_CAUSES[code.replace(/^(SQLITE_[A-Z]+)_.*$/, '$1')];
    if (known) return known;
  }
  return error instanceof Error ? error.message.replace(/\s+/g, ' ') : String(error);
}

/** A database file that is not a database, or one SQLite finds damaged. */
export class DamagedDatabaseError extends StartupError {
  constructor(
    readonly path: string,
    readonly damage: string,
  ) {
    super(`Cannot open the database ${path}: ${damage}.`);
  }
}

function isDamage(error: unknown): boolean {
  return error instanceof Database.SqliteError && /^SQLITE_(NOTADB|CORRUPT)/.test(error.code);
}

/**
 * What SQLite's quick (or full) integrity check finds wrong with an open database, in words for a
 * one-line message, or null when it answers "ok".
 */
export function damageOf(db: Db, check: 'quick_check' | 'integrity_check' = 'quick_check'): string | null {
  const rows = db.pragma(check, { simple: false }) as Record<string, string>[];
  const problems = rows.map((row) => Object.values(row)[0]).filter((text) => text !== 'ok');
  return problems.length === 0 ? null : `it fails its integrity check (${problems[0]})`;
}

function cannotOpen(path: string, cause: string): StartupError {
  return new StartupError(`Cannot open the database ${path}: ${cause}.`);
}

/**
 * Makes the folder of a database file (private to the user when it is created here), and the
 * file itself and its WAL and shared-memory files private to the user (0600). SQLite gives the
 * files it creates beside the database the database's own mode. Errors name the path and why.
 */
export function preparePrivateFiles(path: string): void {
  const folder = dirname(path);
  try {
    mkdirSync(folder, { recursive: true, mode: 0o700 });
  } catch (error) {
    throw cannotOpen(path, `its folder ${folder} cannot be created: ${causeOf(error)}`);
  }
  try {
    closeSync(openSync(path, constants.O_RDWR | constants.O_CREAT, 0o600));
  } catch (error) {
    throw cannotOpen(path, causeOf(error));
  }
  try {
    // SQLite writes its journal files beside the database.
    accessSync(folder, constants.W_OK);
  } catch {
    throw cannotOpen(path, `its folder ${folder} is not writable`);
  }
  for (const file of [path, ...SIDE_FILE_SUFFIXES.map((suffix) => path + suffix)]) {
    try {
      chmodSync(file, 0o600);
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw cannotOpen(path, `${file} cannot be made private: ${causeOf(error)}`);
    }
  }
}

/**
 * Every transaction begins IMMEDIATE: it takes the write lock when it starts, where SQLite waits
 * out the busy timeout for another writer. A deferred transaction that reads first and writes
 * later fails at once when another connection wrote in between, whatever the timeout.
 */
function beginImmediate(db: Db): void {
  const transaction = db.transaction.bind(db);
  db.transaction = ((fn: Parameters<Db['transaction']>[0]) => {
    const variants = transaction(fn);
    const run = (...args: unknown[]) => variants.immediate(...args);
    return Object.assign(run, {
      default: variants.immediate,
      deferred: variants.deferred,
      immediate: variants.immediate,
      exclusive: variants.exclusive,
      database: db,
    });
  }) as Db['transaction'];
}

/** Opens the database, applies pending migrations and returns it. */
export function openDatabase(path: string, migrations: readonly Migration[] = allMigrations): Db {
  if (!isMemoryPath(path)) preparePrivateFiles(path);
  let db: Db;
  try {
    db = new Database(path);
  } catch (error) {
    throw cannotOpen(path, causeOf(error));
  }
  beginImmediate(db);
  try {
    if (!isMemoryPath(path)) {
      db.pragma('journal_mode = WAL');
      // The ledger reads whole indexes of a large household: keep them in memory between requests.
      db.pragma('cache_size = -65536');
      db.pragma('mmap_size = 268435456');
    }
    db.pragma('foreign_keys = ON');
    db.pragma('busy_timeout = 5000');
    if (!isMemoryPath(path)) {
      const damage = damageOf(db);
      if (damage !== null) throw new DamagedDatabaseError(path, damage);
    }
    registerFold(db);
    migrate(db, migrations);
  } catch (error) {
    db.close();
    if (isDamage(error) && !isMemoryPath(path)) throw new DamagedDatabaseError(path, causeOf(error));
    if (error instanceof Database.SqliteError && !isMemoryPath(path)) throw cannotOpen(path, causeOf(error));
    throw error;
  }
  return db;
}

/** The service that holds a database file, as a second one is told. */
export interface DatabaseOwner {
  pid: number;
  /** Where it listens, such as "http://127.0.0.1:8787", or "" when that is not known yet. */
  address: string;
}

function isBusy(error: unknown): boolean {
  return error instanceof Database.SqliteError && error.code.startsWith('SQLITE_BUSY');
}

/**
 * Makes this process the one service that writes to the database at `path`, until the returned
 * function releases it. The claim is a write lock held on a small lock database beside the file
 * itself (`<path>.lock`, with every link in `path` resolved, so that one file has one lock however
 * it is reached), which also names the holder; the system drops the lock when the process ends
 * however it ends, so a crash leaves nothing to clean up. A second claim, from this process or
 * another, throws a StartupError naming the file and the holder.
 */
export function claimDatabase(path: string, owner: DatabaseOwner, now: number = Date.now()): () => void {
  preparePrivateFiles(path);
  let lockPath: string;
  try {
    lockPath = `${realpathSync(path)}.lock`;
  } catch (error) {
    throw cannotOpen(path, causeOf(error));
  }
  preparePrivateFiles(lockPath);
  let lock: Database.Database;
  try {
    lock = new Database(lockPath, { timeout: 1000 });
  } catch (error) {
    throw cannotOpen(lockPath, causeOf(error));
  }
  const holder = (): string => {
    try {
      const row = lock
        .prepare('SELECT pid, address, since FROM owner')
        .get() as { pid: number; address: string; since: string } | undefined;
      if (row) return `process ${row.pid}${row.address ? `, ${row.address}` : ''}, since ${row.since}`;
    } catch {
      // The holder is named when it can be read; the refusal stands either way.
    }
    return 'another process';
  };
  const refused = () =>
    new StartupError(
      `Another Fenmor local service (${holder()}) is using the database ${path}. Stop it first, or give this one another file with FENMOR_DB.`,
    );
  const claim = (): boolean => {
    lock.pragma('busy_timeout = 0');
    try {
      lock.exec('BEGIN IMMEDIATE');
      return true;
    } catch (error) {
      if (isBusy(error)) return false;
      throw error;
    } finally {
      lock.pragma('busy_timeout = 1000');
    }
  };
  try {
    lock.exec('CREATE TABLE IF NOT EXISTS owner (pid INTEGER NOT NULL, address TEXT NOT NULL, since TEXT NOT NULL)');
    if (!claim()) throw refused();
    lock.prepare('DELETE FROM owner').run();
    lock.prepare('INSERT INTO owner (pid, address, since) VALUES (?, ?, ?)').run(owner.pid, owner.address, new Date(now).toISOString());
    lock.exec('COMMIT');
    // The lock is held from here on by a transaction that stays open; the row above is committed
    // so that a second service can read who holds it.
    if (!claim()) throw refused();
  } catch (error) {
    lock.close();
    if (error instanceof StartupError) throw error;
    if (isBusy(error)) throw refused();
    throw cannotOpen(lockPath, causeOf(error));
  }
  return () => {
    if (!lock.open) return;
    if (lock.inTransaction) lock.exec('ROLLBACK');
    lock.close();
  };
}

/** Applies the migrations not yet recorded, each in its own transaction. Returns their versions. */
export function migrate(db: Db, migrations: readonly Migration[] = allMigrations): number[] {
  migrations.forEach((migration, index) => {
    const previous = index === 0 ? 0 : migrations[index - 1]!.version;
    if (!Number.isInteger(migration.version) || migration.version <= previous) {
      throw new Error(`Migration versions must increase: ${migration.version} (${migration.name}) follows ${previous}.`);
    }
  });

  db.exec(`
    CREATE TABLE IF NOT EXISTS schema_migrations (
      version INTEGER PRIMARY KEY,
      name TEXT NOT NULL,
      applied_at TEXT NOT NULL
    )
  `);
  const applied = new Set(
    db.prepare('SELECT version FROM schema_migrations').pluck().all() as number[],
  );
  const known = new Set(migrations.map((migration) => migration.version));
  const unknown = [...applied].filter((version) => !known.has(version));
  if (unknown.length > 0) {
    throw new Error(
      `The database has migrations this service does not know (${unknown.join(', ')}); it was written by a newer version.`,
    );
  }

  const record = db.prepare('INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)');
  const ran: number[] = [];
  for (const migration of migrations) {
    if (applied.has(migration.version)) continue;
    db.transaction(() => {
      migration.up(db);
      record.run(migration.version, migration.name, new Date().toISOString());
    })();
    ran.push(migration.version);
  }
  return ran;
}
