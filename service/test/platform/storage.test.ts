import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { buildApp } from '../../src/app.js';
import { loadConfig } from '../../src/platform/config.js';
import { migrate, openDatabase, type Db, type Migration } from '../../src/platform/db.js';
import { migrations } from '../../src/platform/migrations/index.js';
import { hashPassword, verifyPassword } from '../../src/auth/passwords.js';
import { DEMO_ACCOUNTS, DEMO_HOUSEHOLD_NAME, seedDemoData, type DemoSettings } from '../../src/demo/seed.js';
import { createSession, hashToken, lookupSession } from '../../src/auth/sessions.js';
import { TEST_PASSWORD } from '../support/helpers.js';

const tempDirs: string[] = [];
function tempDir(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-service-'));
  tempDirs.push(dir);
  return dir;
}
afterEach(() => {
  for (const dir of tempDirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

const demo: DemoSettings = {
  password: TEST_PASSWORD,
  totpSecret: 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP',
  backupCodes: ['aaaaa-bbbbb', 'ccccc-ddddd'],
  inviteCode: 'TEST-INVITE-CODE',
};

describe('demo seed', () => {
  it('creates the six accounts and the household once', async () => {
    const db = openDatabase(':memory:');
    expect(await seedDemoData(db, demo)).toBe(true);
    expect(await seedDemoData(db, { ...demo, password: 'another-password' })).toBe(false);

    const users = db
      .prepare(
        `SELECT u.email, u.name, u.role, u.email_verified, u.password_hash, u.two_factor_enabled, u.two_factor_secret,
                m.role AS household_role, h.name AS household,
                (SELECT COUNT(*) FROM two_factor_backup_codes b WHERE b.user_id = u.id) AS backup_codes
           FROM users u LEFT JOIN household_members m ON m.user_id = u.id LEFT JOIN households h ON h.id = m.household_id
          ORDER BY u.email`,
      )
      .all() as Array<Record<string, string | number | null>>;
    const summary = users.map(({ email, role, email_verified, household_role, household, two_factor_enabled, backup_codes }) => ({
      email,
      role,
      email_verified,
      household_role,
      household,
      two_factor: two_factor_enabled === 1 ? backup_codes : false,
    }));
    expect(summary).toEqual([
      { email: 'admin@fenmor.local', role: 'admin', email_verified: 1, household_role: 'MEMBER', household: DEMO_HOUSEHOLD_NAME, two_factor: 2 },
      { email: 'demo@fenmor.local', role: 'user', email_verified: 1, household_role: 'OWNER', household: DEMO_HOUSEHOLD_NAME, two_factor: false },
      { email: 'member@fenmor.local', role: 'user', email_verified: 1, household_role: 'MEMBER', household: DEMO_HOUSEHOLD_NAME, two_factor: false },
      { email: 'nohousehold@fenmor.local', role: 'user', email_verified: 1, household_role: null, household: null, two_factor: false },
      { email: 'unverified@fenmor.local', role: 'user', email_verified: 0, household_role: null, household: null, two_factor: false },
      { email: 'viewer@fenmor.local', role: 'user', email_verified: 1, household_role: 'VIEWER', household: DEMO_HOUSEHOLD_NAME, two_factor: false },
    ]);
    expect(users.find((user) => user.email === 'admin@fenmor.local')?.two_factor_secret).toBe(demo.totpSecret);
    // Backup codes are kept as hashes only.
    const backupHashes = db.prepare('SELECT code_hash FROM two_factor_backup_codes').pluck().all() as string[];
    expect(backupHashes.every((hash) => /^[0-9a-f]{64}$/.test(hash))).toBe(true);
    // The one open sign-up code (the staff console's demo invites are each sent to an address).
    expect(db.prepare("SELECT code, kind, used_at FROM invites WHERE kind = 'signup' AND email IS NULL").all()).toEqual([
      { code: demo.inviteCode, kind: 'signup', used_at: null },
    ]);
    expect(users.find((user) => user.email === 'demo@fenmor.local')?.name).toBe('Dana Demo');
    expect(db.prepare('SELECT COUNT(*) FROM households').pluck().get()).toBe(1);

    // Every account has its own salted hash of the seed password, never the password itself.
    const hashes = users.map((user) => String(user.password_hash));
    expect(new Set(hashes).size).toBe(DEMO_ACCOUNTS.length);
    for (const hash of hashes) {
      expect(hash).not.toContain(TEST_PASSWORD);
      expect(await verifyPassword(TEST_PASSWORD, hash)).toBe(true);
    }
    expect(await verifyPassword('another-password', hashes[0]!)).toBe(false);
    db.close();
  });

  it('finds e-mail addresses without regard to case and keeps them unique', () => {
    const db = openDatabase(':memory:');
    const insert = db.prepare(
      "INSERT INTO users (id, email, name, password_hash, created_at, updated_at) VALUES (?, ?, 'X', 'h', 'now', 'now')",
    );
    insert.run('1', 'Someone@Fenmor.local');
    expect(() => insert.run('2', 'someone@fenmor.LOCAL')).toThrow(/UNIQUE/);
    db.close();
  });
});

describe('passwords', () => {
  it.each([
    ['the same password', 'correct horse battery', true],
    ['another password', 'correct horse batterY', false],
    ['an empty password', '', false],
  ])('verifies %s', async (_case, attempt, expected) => {
    const hash = await hashPassword('correct horse battery');
    expect(hash).toMatch(/^scrypt\$\d+\$\d+\$\d+\$[\w-]+\$[\w-]+$/);
    expect(await verifyPassword(attempt, hash)).toBe(expected);
  });

  it.each(['', 'plain', 'scrypt$3$8$1$c2FsdHNhbHQ$a2V5a2V5a2V5a2V5a2V5', 'scrypt$1073741824$8$1$c2FsdHNhbHQ$a2V5a2V5a2V5a2V5a2V5'])(
    'rejects the malformed or too costly hash %j',
    async (stored) => {
      expect(await verifyPassword('plain', stored)).toBe(false);
    },
  );
});

describe('sessions', () => {
  it('stores only the hash of a token', () => {
    const db = openDatabase(':memory:');
    db.prepare(
      "INSERT INTO users (id, email, name, password_hash, created_at, updated_at) VALUES ('u1', 'a@b.c', 'A', 'h', 'now', 'now')",
    ).run();
    const { token } = createSession(db, 'u1');
    const stored = db.prepare('SELECT token_hash FROM sessions').pluck().all();
    expect(stored).toEqual([hashToken(token)]);
    expect(stored[0]).not.toContain(token);
    expect(lookupSession(db, token)?.user.id).toBe('u1');
    db.close();
  });
});

describe('migrations', () => {
  it('apply once and resume on an existing database file', async () => {
    const path = join(tempDir(), 'nested', 'folder', 'service.sqlite');
    const first = openDatabase(path);
    expect(first.pragma('journal_mode', { simple: true })).toBe('wal');
    expect(first.pragma('foreign_keys', { simple: true })).toBe(1);
    const versions = (db: Db) => db.prepare('SELECT version FROM schema_migrations ORDER BY version').pluck().all();
    expect(versions(first)).toEqual(migrations.map((migration) => migration.version));
    first.prepare("INSERT INTO households (id, name, created_at) VALUES ('h1', 'Kept', 'now')").run();
    first.close();

    // A restart applies nothing again; a later migration runs on top of the existing data.
    const later: Migration = {
      version: migrations.at(-1)!.version + 1,
      name: 'later',
      up: (db) => db.exec("ALTER TABLE households ADD COLUMN currency TEXT NOT NULL DEFAULT 'USD'"),
    };
    const second = openDatabase(path);
    expect(migrate(second)).toEqual([]);
    expect(migrate(second, [...migrations, later])).toEqual([later.version]);
    expect(migrate(second, [...migrations, later])).toEqual([]);
    expect(second.prepare('SELECT name, currency FROM households').all()).toEqual([{ name: 'Kept', currency: 'USD' }]);

    // This code does not know the later migration: it refuses the newer database.
    expect(() => migrate(second)).toThrow(/newer version/);
    second.close();
  });

  it('roll back a migration that fails', () => {
    const db = openDatabase(':memory:', []);
    const broken: Migration = {
      version: 1,
      name: 'broken',
      up: (handle) => handle.exec('CREATE TABLE half (id TEXT); SELECT * FROM missing_table;'),
    };
    expect(() => migrate(db, [broken])).toThrow(/missing_table/);
    expect(db.prepare("SELECT name FROM sqlite_master WHERE name = 'half'").get()).toBeUndefined();
    expect(db.prepare('SELECT COUNT(*) FROM schema_migrations').pluck().get()).toBe(0);
    db.close();
  });

  it('drop the search gram totals of an older database, with the triggers that kept them', async () => {
    // Every migration but the drop: the gram totals are there, and so is every index today's seed reads.
    const db = openDatabase(':memory:', migrations.filter((migration) => migration.version !== 7));
    await seedDemoData(db, demo);
    const gramObjects = () =>
      db.prepare("SELECT name FROM sqlite_master WHERE name LIKE 'ledger_gram%' OR sql LIKE '%ledger_gram_totals%' ORDER BY name").pluck().all();
    expect(gramObjects()).toHaveLength(5);
    expect(db.prepare('SELECT COUNT(*) FROM ledger_gram_totals').pluck().get()).toBeGreaterThan(1000);

    expect(migrate(db)).toEqual([7]);
    expect(gramObjects()).toEqual([]);
    // Transactions still change, and the month totals still follow them.
    const id = db.prepare('SELECT id FROM transactions WHERE hidden = 0 ORDER BY id LIMIT 1').pluck().get() as string;
    const visibleCount = () => db.prepare('SELECT SUM(count) FROM ledger_month_totals').pluck().get();
    const before = visibleCount();
    db.prepare("UPDATE transactions SET note = 'Été', hidden = 1 WHERE id = ?").run(id);
    expect(visibleCount()).toBe((before as number) - 1);
    db.close();
  });

  it('seed the demo household only on the first start of a file database', async () => {
    const env = { FENMOR_DB: join(tempDir(), 'service.sqlite'), FENMOR_DEMO_PASSWORD: TEST_PASSWORD };
    const starts: boolean[] = [];
    for (let i = 0; i < 2; i++) {
      const app = await buildApp(loadConfig(env), { logLevel: 'silent' });
      starts.push(app.demoSeeded);
      expect(app.db.prepare('SELECT COUNT(*) FROM users').pluck().get()).toBe(DEMO_ACCOUNTS.length);
      await app.close();
    }
    expect(starts).toEqual([true, false]);
  });
});
