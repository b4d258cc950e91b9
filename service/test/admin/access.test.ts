import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { MINUTE, getSession, sessionOf, testClock } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';
import { ADMIN_EMAIL, TOTP_SECRET, addUser, adminSession, auditOf, userIdOf } from './support.js';

interface Answer {
  status: number;
  body: Record<string, unknown> | undefined;
  headers: Headers;
}

async function call(service: RunningService, token: string | null, method: string, path: string, body?: unknown): Promise<Answer> {
  const res = await fetch(service.url + path, {
    method,
    headers: {
      ...(token ? { authorization: `Bearer ${token}` } : {}),
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, body: text ? (JSON.parse(text) as Record<string, unknown>) : undefined, headers: res.headers };
}

describe('staff console access', () => {
  const clock = testClock(Date.parse('2026-12-14T12:00:00Z'));
  let service: RunningService;
  let admin: string;
  let member: string;
  let adminWithoutTwoStep: string;

  beforeAll(async () => {
    service = await startService({ now: clock.now, env: { FENMOR_DEMO_TOTP_SECRET: TOTP_SECRET } });
    admin = await adminSession(service, clock.now());
    member = await sessionOf(service, 'demo@fenmor.local');
    adminWithoutTwoStep = addUser(service.app.db, { email: 'plain-admin@example.com', role: 'admin' }).token;
  });
  afterAll(() => service?.close());

  it('answers every staff endpoint only to an admin with two-step sign-in on', async () => {
    const { db } = service.app;
    const one = (sql: string, ...params: unknown[]) => db.prepare(sql).pluck().get(...params) as string;
    const pendingInvite = one("SELECT id FROM invites WHERE email = 'jordan.lee@example.com'");
    const expiringInvite = one("SELECT id FROM invites WHERE email = 'sam.patel@example.com'");
    const [waiting, alsoWaiting] = db.prepare('SELECT id FROM waitlist WHERE invited_at IS NULL ORDER BY created_at').pluck().all() as string[];
    const householdId = one('SELECT id FROM households');
    const scratch = addUser(db, { email: 'scratch@example.com' });
    const banned = addUser(db, { email: 'to-ban@example.com' });
    const removed = addUser(db, { email: 'to-remove@example.com' });
    const scratchSession = one('SELECT id FROM sessions WHERE user_id = ?', scratch.id);
    const unverified = userIdOf(db, 'unverified@fenmor.local');
    const viewer = userIdOf(db, 'viewer@fenmor.local');

    // [method, path, body, status for the admin]
    const endpoints: Array<[string, string, unknown, number]> = [
      ['GET', '/api/admin/overview', undefined, 200],
      ['GET', '/api/admin/invites?status=pending&q=example', undefined, 200],
      ['POST', '/api/admin/invites', { email: 'new-person@example.com', expiresInDays: 14 }, 200],
      ['POST', `/api/admin/invites/${pendingInvite}/resend`, undefined, 200],
      ['POST', `/api/admin/invites/${expiringInvite}/revoke`, undefined, 200],
      ['GET', '/api/admin/waitlist?status=invited', undefined, 200],
      ['POST', '/api/admin/waitlist/invite', { ids: [waiting] }, 200],
      ['DELETE', `/api/admin/waitlist/${alsoWaiting}`, undefined, 204],
      ['GET', '/api/admin/users?verified=yes&sort=name&dir=asc', undefined, 200],
      ['GET', `/api/admin/users/${scratch.id}`, undefined, 200],
      ['DELETE', `/api/admin/users/${scratch.id}/sessions/${scratchSession}`, undefined, 204],
      ['POST', `/api/admin/users/${unverified}/resend-verification`, undefined, 200],
      ['POST', `/api/admin/users/${scratch.id}/unverify`, undefined, 200],
      ['GET', '/api/admin/households?sort=name', undefined, 200],
      ['GET', `/api/admin/households/${householdId}`, undefined, 200],
      ['POST', `/api/admin/households/${householdId}/sync`, undefined, 200],
      ['GET', '/api/admin/audit?targetType=USER', undefined, 200],
      ['GET', '/api/admin/releases', undefined, 200],
      ['GET', '/api/admin/releases/audience?version=2026.12.14', undefined, 200],
      ['POST', '/api/admin/releases', { version: '2026.12.14', title: 'Table', markdown: 'Notes.' }, 200],
      ['GET', '/api/admin/system', undefined, 200],
      ['POST', '/api/auth/admin/impersonate-user', { userId: viewer }, 200],
      ['POST', '/api/auth/admin/revoke-user-sessions', { userId: scratch.id }, 200],
      ['POST', '/api/auth/admin/ban-user', { userId: banned.id, banReason: 'Chargebacks' }, 200],
      ['POST', '/api/auth/admin/unban-user', { userId: banned.id }, 200],
      ['POST', '/api/auth/admin/remove-user', { userId: removed.id }, 200],
    ];
    const callers: Array<[string, string | null, (adminStatus: number) => number]> = [
      ['no session', null, () => 401],
      ['member', member, () => 403],
      ['admin without two-step', adminWithoutTwoStep, () => 403],
      ['admin', admin, (status) => status],
    ];
    const seen: string[] = [];
    const expected: string[] = [];
    for (const [who, token, statusFor] of callers) {
      for (const [method, path, body, adminStatus] of endpoints) {
        const answer = await call(service, token, method, path, body);
        seen.push(`${who} ${method} ${path} ${answer.status}`);
        expected.push(`${who} ${method} ${path} ${statusFor(adminStatus)}`);
      }
    }
    expect(seen).toEqual(expected);
    // Refusals changed nothing: the admin's calls alone left their trace.
    expect(auditOf(db, banned.id)).toEqual([
      ['USER_BANNED', userIdOf(db, ADMIN_EMAIL)],
      ['USER_UNBANNED', userIdOf(db, ADMIN_EMAIL)],
    ]);
    expect((await call(service, adminWithoutTwoStep, 'GET', '/api/admin/overview')).body).toMatchObject({ code: 'TWO_FACTOR_REQUIRED' });
  });

  it('refuses a malformed request from anyone but staff as a refusal, not a validation error', async () => {
    expect((await call(service, member, 'POST', '/api/admin/invites', { email: 5 })).status).toBe(403);
    expect((await call(service, admin, 'POST', '/api/admin/invites', { email: 5, expiresInDays: 7 })).status).toBe(400);
    expect((await call(service, admin, 'POST', '/api/admin/invites', { email: 'a@b.co', expiresInDays: 9 })).status).toBe(400);
  });
});

describe('viewing an account as its user', () => {
  const clock = testClock(Date.parse('2026-12-14T12:00:00Z'));
  let service: RunningService;
  let admin: string;

  beforeAll(async () => {
    service = await startService({ now: clock.now, env: { FENMOR_DEMO_TOTP_SECRET: TOTP_SECRET } });
    admin = await adminSession(service, clock.now());
  });
  afterAll(() => service?.close());

  async function viewAs(email: string): Promise<string> {
    const answer = await call(service, admin, 'POST', '/api/auth/admin/impersonate-user', { userId: userIdOf(service.app.db, email) });
    expect(answer.status).toBe(200);
    return answer.headers.get('set-auth-token')!;
  }

  it('is read-only everywhere, and stopping gives the staff member their own session back', async () => {
    const { db } = service.app;
    const owner = userIdOf(db, 'demo@fenmor.local');
    const adminId = userIdOf(db, ADMIN_EMAIL);
    const view = await viewAs('demo@fenmor.local');

    const session = (await (await getSession(service, view)).json()) as { user: { id: string }; session: { impersonatedBy: string; expiresAt: string } };
    expect(session.user.id).toBe(owner);
    expect(session.session.impersonatedBy).toBe(adminId);
    expect(Date.parse(session.session.expiresAt) - clock.now()).toBe(15 * MINUTE);

    const itemId = db.prepare("SELECT id FROM plaid_items WHERE status = 'ACTIVE'").pluck().get() as string;
    const goal = { name: 'Trip', targetCents: 100000 };
    // Writes of every domain, each allowed to the owner, refused to the view.
    const writes: Array<[string, string, unknown?]> = [
      ['PATCH', '/api/household', { name: 'Renamed' }],
      ['POST', '/api/household/invites', { email: 'someone@example.com', role: 'VIEWER' }],
      ['POST', `/api/plaid/items/${itemId}/sync`],
      ['DELETE', `/api/plaid/items/${itemId}`],
      ['POST', '/api/plaid/manual/accounts', { name: 'Cash', kind: 'CASH', balanceCents: 100 }],
      ['POST', '/api/plaid/savings/goals', goal],
      ['PUT', '/api/plaid/debts/plan', { strategy: 'AVALANCHE', extraCents: 0, order: [], minimumOnly: [] }],
      ['POST', '/api/plaid/recurring/refresh'],
      ['POST', '/api/notifications/read-all'],
      ['PUT', '/api/notifications/preferences', { rows: [] }],
      ['POST', '/api/profile/tour/complete'],
      ['POST', '/api/auth/update-user', { name: 'Someone else' }],
      ['POST', '/api/auth/admin/ban-user', { userId: owner }],
      ['POST', '/api/admin/invites', { email: 'x@example.com', expiresInDays: 7 }],
      ['DELETE', '/api/no-such-route'],
    ];
    for (const [method, path, body] of writes) {
      const answer = await call(service, view, method, path, body);
      expect([path, answer.status, answer.body?.code]).toEqual([path, 403, 'IMPERSONATION_READ_ONLY']);
    }
    expect(db.prepare('SELECT name FROM households').pluck().get()).toBe('The Demo Household');
    // Reading works as the user.
    expect((await call(service, view, 'GET', '/api/household')).status).toBe(200);
    expect((await call(service, view, 'GET', '/api/plaid/items')).status).toBe(200);
    // The view is not staff, whoever opened it.
    expect((await call(service, view, 'GET', '/api/admin/overview')).status).toBe(403);

    const stop = await call(service, view, 'POST', '/api/auth/admin/stop-impersonating', {});
    expect(stop.status).toBe(200);
    const resumed = stop.headers.get('set-auth-token')!;
    expect(resumed).toBeTruthy();
    expect((await call(service, view, 'GET', '/api/household')).status).toBe(401);
    expect((await call(service, admin, 'GET', '/api/admin/overview')).status).toBe(401);
    expect((await call(service, resumed, 'GET', '/api/admin/overview')).status).toBe(200);
    admin = resumed;
    expect(auditOf(db, owner)).toEqual([
      ['IMPERSONATION_STARTED', adminId],
      ['IMPERSONATION_STOPPED', adminId],
    ]);
    // The owner could make these changes all along.
    const ownSession = await sessionOf(service, 'demo@fenmor.local');
    expect((await call(service, ownSession, 'PATCH', '/api/household', { name: 'Renamed' })).status).toBe(200);
  });

  it('ends after 15 minutes, and is refused for staff accounts and one’s own', async () => {
    const view = await viewAs('member@fenmor.local');
    const detail = await call(service, admin, 'GET', `/api/admin/users/${userIdOf(service.app.db, 'member@fenmor.local')}`);
    expect((detail.body?.sessions as Array<{ impersonatedBy: string | null }>).map((s) => s.impersonatedBy)).toContain(
      userIdOf(service.app.db, ADMIN_EMAIL),
    );
    clock.advance(15 * MINUTE + 1000);
    expect((await call(service, view, 'GET', '/api/household')).status).toBe(401);
    expect((await call(service, view, 'POST', '/api/auth/admin/stop-impersonating', {})).status).toBe(401);

    admin = await adminSession(service, clock.now());
    const other = addUser(service.app.db, { email: 'other-admin@example.com', role: 'admin', twoFactor: true });
    expect((await call(service, admin, 'POST', '/api/auth/admin/impersonate-user', { userId: other.id })).status).toBe(403);
    const self = userIdOf(service.app.db, ADMIN_EMAIL);
    expect((await call(service, admin, 'POST', '/api/auth/admin/impersonate-user', { userId: self })).status).toBe(400);
    expect((await call(service, admin, 'POST', '/api/auth/admin/stop-impersonating', {})).status).toBe(400);
  });
});
