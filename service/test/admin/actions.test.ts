import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { io as connect } from 'socket.io-client';
import { insertNotification } from '../../src/notifications/storage.js';
import type {
  AuditList,
  InviteList,
  ReleaseAudience,
  ReleaseList,
  SystemHealth,
  UserList,
  WaitlistInviteAnswer,
  WaitlistList,
} from '../../src/admin/schemas.js';
import { DAY, readOutbox, sessionOf, signIn, testClock } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';
import { api } from '../support/money-helpers.js';
import { ADMIN_EMAIL, TOTP_SECRET, addUser, adminSession, auditOf, userIdOf } from './support.js';

describe('staff actions', () => {
  const clock = testClock(Date.parse('2026-12-14T12:00:00Z'));
  let service: RunningService;
  let admin: string;
  let adminId: string;

  beforeAll(async () => {
    service = await startService({ now: clock.now, env: { FENMOR_DEMO_TOTP_SECRET: TOTP_SECRET } });
    admin = await adminSession(service, clock.now());
    adminId = userIdOf(service.app.db, ADMIN_EMAIL);
  });
  afterAll(() => service?.close());

  const post = <T>(path: string, body?: unknown) => api<T>(service, admin, 'POST', path, body ?? {});
  const get = <T>(path: string) => api<T>(service, admin, 'GET', path);

  it('writes the audit entry with the action, and neither when either fails', async () => {
    const { db } = service.app;
    const target = addUser(db, { email: 'audited@example.com' });
    expect((await post('/api/auth/admin/ban-user', { userId: target.id })).status).toBe(200);
    const entry = (await get<AuditList>(`/api/admin/audit?targetType=USER&targetId=${target.id}`)).body.rows;
    expect(entry).toEqual([
      { id: expect.any(String), action: 'USER_BANNED', targetType: 'USER', targetId: target.id, admin: { email: ADMIN_EMAIL }, createdAt: new Date(clock.now()).toISOString() },
    ]);
    // A refused action leaves no entry.
    expect((await post('/api/auth/admin/ban-user', { userId: target.id })).status).toBe(409);
    expect(auditOf(db, target.id)).toEqual([['USER_BANNED', adminId]]);

    // An audit log that cannot be written undoes the action.
    const other = addUser(db, { email: 'kept@example.com' });
    db.exec("CREATE TEMP TRIGGER audit_down BEFORE INSERT ON admin_audit BEGIN SELECT RAISE(ABORT, 'audit log unavailable'); END");
    try {
      expect((await post('/api/auth/admin/ban-user', { userId: other.id })).status).toBe(500);
      expect((await post('/api/auth/admin/remove-user', { userId: other.id })).status).toBe(500);
    } finally {
      db.exec('DROP TRIGGER audit_down');
    }
    expect(db.prepare('SELECT banned_at FROM users WHERE id = ?').pluck().get(other.id)).toBeNull();
    expect((await api(service, other.token, 'GET', '/api/auth/get-session')).body).toMatchObject({ user: { id: other.id } });
    expect(auditOf(db, other.id)).toEqual([]);
  });

  it('bans (no sign-in, no sessions) and unbans, and deletes a sole owner’s household with the account', async () => {
    const { db } = service.app;
    const memberId = userIdOf(db, 'member@fenmor.local');
    const token = await sessionOf(service, 'member@fenmor.local');
    expect((await post('/api/auth/admin/ban-user', { userId: memberId, banReason: '  Fraud  ' })).status).toBe(200);
    expect((await api(service, token, 'GET', '/api/household')).status).toBe(401);
    const refused = await signIn(service, 'member@fenmor.local');
    expect([refused.status, ((await refused.json()) as { code: string }).code]).toEqual([403, 'USER_BANNED']);
    expect((await get(`/api/admin/users/${memberId}`)).body).toMatchObject({ banned: true, banReason: 'Fraud', sessions: [] });
    expect((await post('/api/auth/admin/unban-user', { userId: memberId })).status).toBe(200);
    expect((await signIn(service, 'member@fenmor.local')).status).toBe(200);

    const alone = addUser(db, { email: 'alone@example.com', household: 'Solo' });
    const shared = addUser(db, { email: 'shared-owner@example.com', household: 'Shared' });
    const heir = addUser(db, { email: 'heir@example.com' });
    db.prepare("INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, 'VIEWER', ?)").run(
      shared.householdId,
      heir.id,
      new Date().toISOString(),
    );
    expect((await post('/api/auth/admin/remove-user', { userId: alone.id })).status).toBe(200);
    expect((await post('/api/auth/admin/remove-user', { userId: shared.id })).status).toBe(200);
    expect(db.prepare('SELECT name FROM households WHERE id IN (?, ?)').pluck().all(alone.householdId, shared.householdId)).toEqual(['Shared']);
    expect(db.prepare('SELECT role FROM household_members WHERE user_id = ?').pluck().get(heir.id)).toBe('OWNER');
    expect((await post('/api/auth/admin/remove-user', { userId: adminId })).status).toBe(400);
    // The entry outlives its target.
    expect(auditOf(db, alone.id)).toEqual([['USER_REMOVED', adminId]]);
  });

  it('publishes a release to the accounts without the version, live, and adds nothing the second time', async () => {
    const { db } = service.app;
    const version = '2026.12.14';
    const users = db.prepare('SELECT id FROM users').pluck().all() as string[];
    const holder = userIdOf(db, 'viewer@fenmor.local');
    const quiet = userIdOf(db, 'nohousehold@fenmor.local');
    // One account already has the version; one has release notes off in the app.
    insertNotification(db, { userId: holder, kind: 'RELEASE_NOTES', title: 'Earlier', body: '', eventKey: `release:${version}` }, clock.now());
    db.prepare("INSERT INTO notification_preferences (user_id, kind, in_app, email) VALUES (?, 'RELEASE_NOTES', 0, 0)").run(quiet);
    const audience = (await get<ReleaseAudience>(`/api/admin/releases/audience?version=${version}`)).body;
    expect(audience).toEqual({ users: users.length - 1, emails: 0, held: 1 });

    const owner = await sessionOf(service, 'demo@fenmor.local');
    const socket = connect(service.url, { path: '/api/notifications/socket', transports: ['websocket'], reconnection: false, forceNew: true, auth: { token: owner } });
    const live = new Promise<{ kind: string; title: string; body: string; detail: unknown }>((resolve) => socket.on('notification', resolve));
    await new Promise<void>((resolve, reject) => {
      socket.on('connect', () => resolve());
      socket.on('connect_error', reject);
    });
    try {
      const markdown = '# 2026.12.14\n\n- Faster [sync](https://fenmor.app/sync) for **every** bank\n\nMore below.';
      const first = await post<{ inserted: number }>('/api/admin/releases', { version: ` ${version} `, title: 'Faster sync', markdown, link: 'https://fenmor.app/r' });
      expect(first).toEqual({ status: 200, body: { inserted: users.length - 2 } });
      expect(await live).toMatchObject({
        kind: 'RELEASE_NOTES',
        title: 'Faster sync',
        body: 'Faster sync for every bank',
        detail: { markdown, link: 'https://fenmor.app/r' },
      });
    } finally {
      socket.close();
    }
    const received = db
      .prepare('SELECT user_id, COUNT(*) AS n FROM notifications WHERE event_key = ? GROUP BY user_id')
      .all(`release:${version}`) as Array<{ user_id: string; n: number }>;
    expect(received.length).toBe(users.length - 1);
    expect(received.every((row) => row.n === 1)).toBe(true);
    expect(received.map((row) => row.user_id)).not.toContain(quiet);

    expect((await post('/api/admin/releases', { version, title: 'Again', markdown: 'Again.' })).body).toEqual({ inserted: 0 });
    const releases = (await get<ReleaseList>('/api/admin/releases')).body.rows;
    expect(releases[0]).toMatchObject({ version, title: 'Faster sync', reach: users.length - 2, publishedBy: ADMIN_EMAIL, link: 'https://fenmor.app/r' });
    expect(releases.filter((release) => release.version === version)).toHaveLength(1);
    expect((await post('/api/admin/releases', { version: 'x', title: 'Bad link', markdown: 'N', link: 'javascript:alert(1)' })).status).toBe(400);
    expect((await post('/api/admin/releases', { version: 'x\u202e', title: 'T', markdown: 'N' })).status).toBe(400);
  });

  it('pages and filters the lists with opaque cursors', async () => {
    const { db } = service.app;
    for (let index = 0; index < 5; index += 1) {
      addUser(db, { email: `page-${index}@example.com`, verified: index % 2 === 0, createdAt: new Date(clock.now() - index * DAY).toISOString() });
    }
    const walk = async (path: string) => {
      const names: string[] = [];
      let next: string | null = null;
      do {
        const answer: { body: UserList } = await get<UserList>(`${path}${next ? `&after=${encodeURIComponent(next)}` : ''}`);
        names.push(...answer.body.rows.map((row) => row.email));
        next = answer.body.next;
      } while (next);
      return names;
    };
    const all = (db.prepare('SELECT email FROM users ORDER BY name COLLATE NOCASE, id').pluck().all() as string[]);
    expect(await walk('/api/admin/users?sort=name&limit=2')).toEqual(all);
    expect(await walk('/api/admin/users?q=page-&verified=no&limit=1')).toEqual(['page-1@example.com', 'page-3@example.com']);
    expect(await walk('/api/admin/users?q=PAGE-&sort=createdAt&dir=asc&limit=2')).toEqual([4, 3, 2, 1, 0].map((i) => `page-${i}@example.com`));
    expect(await walk('/api/admin/users?q=%25&limit=5')).toEqual([]);
    const cursor = (await get<UserList>('/api/admin/users?sort=name&limit=1')).body.next!;
    expect((await get(`/api/admin/users?sort=createdAt&after=${encodeURIComponent(cursor)}`)).status).toBe(400);
    expect((await get('/api/admin/users?after=not-a-cursor')).status).toBe(400);

    const waiting = (await get<WaitlistList>('/api/admin/waitlist')).body;
    expect(waiting.counts).toEqual({ waiting: 10, invited: 2, signedUp: 0 });
    const oldest = waiting.rows.slice(0, 3);
    const invited = await post<WaitlistInviteAnswer>('/api/admin/waitlist/invite', { ids: [...oldest.map((row) => row.id), waiting.rows[0]!.id] });
    expect(invited.body).toEqual({ invited: 3, failed: [] });
    const again = await post<WaitlistInviteAnswer>('/api/admin/waitlist/invite', { ids: [oldest[0]!.id] });
    expect(again.body).toEqual({ invited: 0, failed: [oldest[0]!.email] });
    const mail = await readOutbox(service);
    expect(mail.filter((email) => oldest.some((row) => row.email === email.to)).map((email) => email.subject)).toEqual(Array(3).fill('Your invite to Fenmor'));
    const invites = (await get<InviteList>('/api/admin/invites?status=pending&q=example.com')).body;
    expect(invites.rows.map((row) => row.email)).toEqual(expect.arrayContaining(oldest.map((row) => row.email)));
    expect(invites.rows.every((row) => row.status === 'pending')).toBe(true);
    expect(invites.counts.pending).toBe(invites.rows.length);

    const audit = (await get<AuditList>('/api/admin/audit?action=WAITLIST_INVITED&limit=2')).body;
    expect(audit.rows.map((row) => row.targetId)).toEqual([oldest[2]!.id, oldest[1]!.id]);
    const rest = (await get<AuditList>(`/api/admin/audit?action=WAITLIST_INVITED&limit=2&after=${encodeURIComponent(audit.next!)}`)).body;
    expect(rest.rows.map((row) => row.targetId)).toEqual([oldest[0]!.id, expect.any(String)]);
    expect(rest.rows.every((row) => row.action === 'WAITLIST_INVITED' && row.targetType === 'WAITLIST')).toBe(true);
  });

  it('reports bank connections by status and the services, bounces of the last 24 hours included', async () => {
    const before = (await get<SystemHealth>('/api/admin/system')).body;
    const byStatus = service.app.db.prepare('SELECT status, COUNT(*) AS n FROM plaid_items GROUP BY status').all() as Array<{ status: string; n: number }>;
    for (const { status, n } of byStatus) expect(before.items.byStatus[status as keyof SystemHealth['items']['byStatus']]).toBe(n);
    expect(before.items.problems.map((problem) => problem.status).sort()).toEqual(
      byStatus.filter((row) => row.status !== 'ACTIVE').flatMap((row) => Array(row.n).fill(row.status)).sort(),
    );
    expect(before.services.bounces24h).toBe(0);
    expect((await post('/api/admin/invites', { email: 'nobody@bounce.invalid', expiresInDays: 7 })).status).toBe(200);
    const after = (await get<SystemHealth>('/api/admin/system')).body;
    expect(after.services).toMatchObject({ bounces24h: 1, lastEmailEventAt: new Date(clock.now()).toISOString() });
    expect(after.services.lastSyncAt).not.toBeNull();
    clock.advance(DAY + 1000);
    expect((await get<SystemHealth>('/api/admin/system')).body.services.bounces24h).toBe(0);
  });
});
