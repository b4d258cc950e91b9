// Staff console benchmark of the local finance service: USERS accounts (10,000 by default), a
// third of them owning a household with two bank connections (one in twelve not active), and
// AUDIT audit entries (100,000 by default); the service in this process on a free 127.0.0.1 port.
// - The users list (first page, by name, a search, a later page by cursor), the audit log (first
//   page, by action, by target, a later page by cursor) and system health, each REQUESTS times over
//   HTTP as the seeded admin, beside GET /api/health in the same run.
// - The users list, the audit log and system health read inside the service, without HTTP.
// Targets: the users list, the audit log and system health each under 20 ms at the median.
// Exits with status 1 when a line misses its target (after printing every line).
import { randomUUID } from 'node:crypto';
import { cpus, loadavg } from 'node:os';
import { buildApp } from '../../service/src/app.js';
import { listAudit } from '../../service/src/admin/audit.js';
import { systemHealth } from '../../service/src/admin/health.js';
import { AUDIT_ACTIONS, AUDIT_TARGET_TYPES } from '../../service/src/admin/schemas.js';
import { listUsers } from '../../service/src/admin/users.js';
import { createSession } from '../../service/src/auth/sessions.js';
import { loadConfig } from '../../service/src/platform/config.js';
import { percentile, printTable } from './support.mjs';

const USERS = Number(process.env.USERS ?? 10_000);
const AUDIT = Number(process.env.AUDIT ?? 100_000);
const REQUESTS = Number(process.env.REQUESTS ?? 200);
const TARGET_MS = 20;
const STATUSES = ['ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'ACTIVE', 'LOGIN_REQUIRED'];

const app = await buildApp(loadConfig({ FENMOR_DB: ':memory:', FENMOR_DEMO_PASSWORD: 'bench-password-1234', PORT: '0' }), {
  logLevel: 'silent',
});
await app.listen({ host: '127.0.0.1', port: 0 });
const address = app.server.address();
const url = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
let status = 0;
try {
  const { db } = app;
  const built = performance.now();
  const start = Date.now() - USERS * 60_000;
  const userIds: string[] = [];
  db.transaction(() => {
    const user = db.prepare(
      `INSERT INTO users (id, email, name, password_hash, email_verified, two_factor_enabled, created_at, updated_at, last_active_at)
       VALUES (?, ?, ?, 'x', ?, ?, ?, ?, ?)`,
    );
    const household = db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)');
    const member = db.prepare("INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, 'OWNER', ?)");
    const item = db.prepare(
      `INSERT INTO plaid_items (id, household_id, plaid_item_id, institution_id, institution_name, status, last_synced_at, generator_seed, created_at)
       VALUES (?, ?, ?, 'ins_bench', ?, ?, ?, 'bench', ?)`,
    );
    for (let i = 0; i < USERS; i += 1) {
      const id = randomUUID();
      const at = new Date(start + i * 60_000).toISOString();
      user.run(id, `person${i}@example.com`, `Person ${String(i).padStart(5, '0')}`, i % 7 === 0 ? 0 : 1, i % 5 === 0 ? 1 : 0, at, at, at);
      userIds.push(id);
      if (i % 3 !== 0) continue;
      const householdId = randomUUID();
      household.run(householdId, `Household ${i}`, at);
      member.run(householdId, id, at);
      for (let k = 0; k < 2; k += 1) {
        item.run(randomUUID(), householdId, randomUUID(), `Bank ${k}`, STATUSES[(i + k) % STATUSES.length], at, at);
      }
    }
    const audit = db.prepare('INSERT INTO admin_audit (id, action, target_type, target_id, admin_id, created_at) VALUES (?, ?, ?, ?, ?, ?)');
    const adminId = db.prepare("SELECT id FROM users WHERE role = 'admin'").pluck().get() as string;
    for (let i = 0; i < AUDIT; i += 1) {
      audit.run(
        randomUUID(),
        AUDIT_ACTIONS[i % AUDIT_ACTIONS.length],
        AUDIT_TARGET_TYPES[i % AUDIT_TARGET_TYPES.length],
        userIds[i % userIds.length],
        adminId,
        new Date(start + i * 1000).toISOString(),
      );
    }
  })();
  db.exec('ANALYZE');
  console.log(`database: ${USERS} users, ${AUDIT} audit entries built in ${((performance.now() - built) / 1000).toFixed(1)} s`);

  // The seeded admin has two-step sign-in on; its session is opened directly.
  const adminId = db.prepare("SELECT id FROM users WHERE role = 'admin'").pluck().get() as string;
  const headers = { authorization: `Bearer ${createSession(db, adminId).token}` };
  const get = async (path: string) => {
    const res = await fetch(url + path, { headers });
    const body = await res.text();
    if (res.status !== 200) throw new Error(`${path} answered ${res.status}: ${body}`);
    return JSON.parse(body) as { next?: string | null };
  };
  const usersCursor = (await get('/api/admin/users')).next!;
  const auditCursor = (await get('/api/admin/audit')).next!;
  const target = userIds[USERS / 2]!;
  const householdTarget = db.prepare('SELECT household_id FROM household_members WHERE user_id = ?').pluck().get(userIds[3]!) as string;

  const cases: Array<[string, string, boolean]> = [
    ['health (baseline)', '/api/health', false],
    ['users: first 50, newest first', '/api/admin/users', true],
    ['users: by name', '/api/admin/users?sort=name&dir=asc', true],
    ['users: search, unverified, 2FA off', '/api/admin/users?q=person12&verified=no&twoFactor=no', true],
    ['users: second 50 by cursor', `/api/admin/users?after=${encodeURIComponent(usersCursor)}`, true],
    ['audit: first 50', '/api/admin/audit', true],
    ['audit: one action', '/api/admin/audit?action=USER_BANNED', true],
    ['audit: user targets', '/api/admin/audit?targetType=USER', true],
    ['audit: one target', `/api/admin/audit?targetType=USER&targetId=${target}`, true],
    ['audit: second 50 by cursor', `/api/admin/audit?after=${encodeURIComponent(auditCursor)}`, true],
    ['system health', '/api/admin/system', true],
    ['overview', '/api/admin/overview', true],
    ['user detail', `/api/admin/users/${target}`, true],
    ['invites: all', '/api/admin/invites', true],
    ['waitlist: waiting', '/api/admin/waitlist', true],
    ['households: first 50, newest first', '/api/admin/households', true],
    ['households: search by owner', '/api/admin/households?q=person12', true],
    ['household detail', `/api/admin/households/${householdTarget}`, true],
    ['releases', '/api/admin/releases', true],
    ['release audience', '/api/admin/releases/audience?version=2026.12.14', true],
  ];
  const rows = [['request', 'p50 ms', 'p95 ms', 'target', '']];
  for (const [name, path, targeted] of cases) {
    await get(path);
    const times: number[] = [];
    for (let i = 0; i < REQUESTS; i += 1) {
      const t0 = performance.now();
      await get(path);
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    const p50 = percentile(times, 50);
    const ok = !targeted || p50 < TARGET_MS;
    if (!ok) status = 1;
    rows.push([name, p50.toFixed(2), percentile(times, 95).toFixed(2), targeted ? `< ${TARGET_MS}` : '', targeted ? (ok ? 'ok' : 'MISSED') : '']);
  }
  // The same reads inside the service, without HTTP: what the storage itself costs.
  const direct: Array<[string, () => unknown]> = [
    ['users: first 50, storage alone', () => listUsers(db, {})],
    ['users: search, storage alone', () => listUsers(db, { q: 'person12', verified: 'no', twoFactor: 'no' })],
    ['audit: first 50, storage alone', () => listAudit(db, {})],
    ['system health, storage alone', () => systemHealth(db, Date.now())],
  ];
  for (const [name, read] of direct) {
    read();
    const times: number[] = [];
    for (let i = 0; i < REQUESTS; i += 1) {
      const t0 = performance.now();
      read();
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    rows.push([name, percentile(times, 50).toFixed(2), percentile(times, 95).toFixed(2), '', '']);
  }
  console.log(`admin: ${USERS} users, ${AUDIT} audit entries, ${REQUESTS} requests a case; ${cpus().length} cores, load ${loadavg()[0]!.toFixed(2)}`);
  printTable(rows);
} finally {
  await app.close();
}
process.exit(status);
