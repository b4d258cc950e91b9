import { mkdirSync } from 'node:fs';
import { dirname } from 'node:path';
import Database from 'better-sqlite3';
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

/** Opens the database, applies pending migrations and returns it. */
export function openDatabase(path: string, migrations: readonly Migration[] = allMigrations): Db {
  if (!isMemoryPath(path)) mkdirSync(dirname(path), { recursive: true });
  const db = new Database(path);
  try {
    if (!isMemoryPath(path)) {
      db.pragma('journal_mode = WAL');
      // The ledger reads whole indexes of a large household: keep them in memory between requests.
      db.pragma('cache_size = -65536');
      db.pragma('mmap_size = 268435456');
    }
    db.pragma('foreign_keys = ON');
    db.pragma('busy_timeout = 5000');
    registerFold(db);
    migrate(db, migrations);
  } catch (error) {
    db.close();
    throw error;
  }
  return db;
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
