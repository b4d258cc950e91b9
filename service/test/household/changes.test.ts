import { randomUUID } from 'node:crypto';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { findUserByEmail } from '../../src/auth/users.js';
import { createInvite } from '../../src/household/invites.js';
import { DAY, linkIn, postJson, readOutbox, sessionOf, testClock } from '../support/auth-helpers.js';
import { startService, TEST_PASSWORD, type RunningService } from '../support/helpers.js';

const clock = testClock(Date.parse('2026-05-04T10:00:00Z'));
let service: RunningService;

type Who = 'owner' | 'member' | 'viewer' | 'outsider' | 'nobody';
const tokens = {} as Record<Who, string>;
/** Ids: the demo household's people and invite, and another household's owner and invite. */
const ids = {} as Record<'owner' | 'member' | 'viewer' | 'invite' | 'outsider' | 'outsiderInvite', string>;

const TABLES = ['households', 'household_members', 'invites'] as const;
let saved: Record<string, unknown[]> = {};

function rows(table: string): unknown[] {
  return service.app.db.prepare(`SELECT * FROM ${table} ORDER BY rowid`).all();
}

/** Household, membership and invite rows as they stand. */
function snapshot(): Record<string, unknown[]> {
  return Object.fromEntries(TABLES.map((table) => [table, rows(table)]));
}

/** Puts the rows back; households keep their rows (their money hangs on them), only their names change. */
function restore(state: Record<string, unknown[]>) {
  const db = service.app.db;
  db.transaction(() => {
    for (const row of state.households as { id: string; name: string }[]) {
      db.prepare('UPDATE households SET name = ? WHERE id = ?').run(row.name, row.id);
    }
    for (const table of ['household_members', 'invites']) {
      db.prepare(`DELETE FROM ${table}`).run();
      for (const row of state[table] as Record<string, unknown>[]) {
        const columns = Object.keys(row);
        db.prepare(`INSERT INTO ${table} (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`).run(
          ...Object.values(row),
        );
      }
    }
  })();
}

const roleOf = (userId: string) =>
  service.app.db.prepare('SELECT role FROM household_members WHERE user_id = ?').pluck().get(userId) as
    string | undefined;
const householdName = () =>
  service.app.db.prepare('SELECT name FROM households h JOIN household_members m ON m.household_id = h.id WHERE m.user_id = ?').pluck().get(ids.owner) as string;
const openInvites = () =>
  service.app.db
    .prepare("SELECT email, role FROM invites WHERE kind = 'household' AND used_at IS NULL AND revoked_at IS NULL AND household_id = (SELECT household_id FROM household_members WHERE user_id = ?) ORDER BY created_at")
    .all(ids.owner) as { email: string; role: string }[];

async function call(who: Who | null, method: string, path: string, body?: unknown) {
  const headers: Record<string, string> = {};
  if (who) headers.authorization = `Bearer ${tokens[who]}`;
  if (body !== undefined) headers['content-type'] = 'application/json';
  const res = await fetch(service.url + path, {
    method,
    headers,
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  return { status: res.status, body: (await res.json()) as Record<string, unknown> };
}

beforeAll(async () => {
  service = await startService({ now: clock.now });
  const db = service.app.db;
  const userId = (email: string) => findUserByEmail(db, email)!.id;
  ids.owner = userId('demo@fenmor.local');
  ids.member = userId('member@fenmor.local');
  ids.viewer = userId('viewer@fenmor.local');
  ids.invite = db.prepare("SELECT id FROM invites WHERE kind = 'household'").pluck().get() as string;

  // Another household, owned by the account that is in none in the demo data, with an invite.
  const elsewhere = randomUUID();
  const at = new Date(clock.now()).toISOString();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(elsewhere, 'Elsewhere', at);
  ids.outsider = userId('nohousehold@fenmor.local');
  db.prepare("INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, 'OWNER', ?)").run(
    elsewhere,
    ids.outsider,
    at,
  );
  ids.outsiderInvite = createInvite(
    db,
    { code: 'ELSEWHERE-1', kind: 'household', email: 'friend@example.com', householdId: elsewhere, role: 'MEMBER', ttlMs: DAY },
    clock.now(),
  ).id;

  // An account in no household: signed up with the demo's sign-up invite and verified.
  const signUp = await postJson(service, '/api/auth/sign-up/email', {
    name: 'Nell Nobody',
    email: 'nell@example.com',
    password: TEST_PASSWORD,
    inviteCode: service.app.serviceConfig.demoInviteCode,
  });
  expect(signUp.status).toBe(200);
  db.prepare("UPDATE users SET email_verified = 1 WHERE email = 'nell@example.com'").run();

  for (const [who, email] of [
    ['owner', 'demo@fenmor.local'],
    ['member', 'member@fenmor.local'],
    ['viewer', 'viewer@fenmor.local'],
    ['outsider', 'nohousehold@fenmor.local'],
    ['nobody', 'nell@example.com'],
  ] as const) {
    tokens[who] = await sessionOf(service, email);
  }
  saved = snapshot();
});
afterEach(() => {
  restore(saved);
});
afterAll(async () => {
  await service.close();
});

interface Action {
  method: string;
  path: () => string;
  body?: () => unknown;
  /** What the household looks like after the change went through. */
  done: () => void;
}

const actions: Record<string, Action> = {
  rename: {
    method: 'PATCH',
    path: () => '/api/household',
    body: () => ({ name: '  The Harbour House  ' }),
    done: () => {
      expect(householdName()).toBe('The Harbour House');
    },
  },
  'make the member view-only': {
    method: 'PATCH',
    path: () => `/api/household/members/${ids.member}`,
    body: () => ({ role: 'VIEWER' }),
    done: () => {
      expect(roleOf(ids.member)).toBe('VIEWER');
    },
  },
  'give the viewer edit access': {
    method: 'PATCH',
    path: () => `/api/household/members/${ids.viewer}`,
    body: () => ({ role: 'MEMBER' }),
    done: () => {
      expect(roleOf(ids.viewer)).toBe('MEMBER');
    },
  },
  "change the owner's access": {
    method: 'PATCH',
    path: () => `/api/household/members/${ids.owner}`,
    body: () => ({ role: 'MEMBER' }),
    done: () => undefined,
  },
  "change another household's owner": {
    method: 'PATCH',
    path: () => `/api/household/members/${ids.outsider}`,
    body: () => ({ role: 'VIEWER' }),
    done: () => undefined,
  },
  'remove the member': {
    method: 'DELETE',
    path: () => `/api/household/members/${ids.member}`,
    done: () => {
      expect(roleOf(ids.member)).toBeUndefined();
    },
  },
  'remove the owner': {
    method: 'DELETE',
    path: () => `/api/household/members/${ids.owner}`,
    done: () => undefined,
  },
  "remove another household's owner": {
    method: 'DELETE',
    path: () => `/api/household/members/${ids.outsider}`,
    done: () => undefined,
  },
  invite: {
    method: 'POST',
    path: () => '/api/household/invites',
    body: () => ({ email: ' sam@example.com ', role: 'MEMBER' }),
    done: () => {
      expect(openInvites()).toContainEqual({ email: 'sam@example.com', role: 'MEMBER' });
    },
  },
  'revoke the invite': {
    method: 'DELETE',
    path: () => `/api/household/invites/${ids.invite}`,
    done: () => {
      expect(openInvites()).toEqual([]);
    },
  },
  "revoke another household's invite": {
    method: 'DELETE',
    path: () => `/api/household/invites/${ids.outsiderInvite}`,
    done: () => undefined,
  },
  'transfer to the viewer': {
    method: 'POST',
    path: () => '/api/household/transfer',
    body: () => ({ userId: ids.viewer }),
    done: () => {
      expect([roleOf(ids.viewer), roleOf(ids.owner)]).toEqual(['OWNER', 'MEMBER']);
    },
  },
  'transfer to oneself': {
    method: 'POST',
    path: () => '/api/household/transfer',
    body: () => ({ userId: ids.owner }),
    done: () => undefined,
  },
  "transfer to another household's owner": {
    method: 'POST',
    path: () => '/api/household/transfer',
    body: () => ({ userId: ids.outsider }),
    done: () => undefined,
  },
};

const OWNER_ONLY: Record<string, string> = {
  rename: 'Only the owner can rename the household.',
  'make the member view-only': "Only the owner can change someone's access.",
  'give the viewer edit access': "Only the owner can change someone's access.",
  'remove the member': 'Only the owner can remove members.',
  invite: 'Only the owner can invite people.',
  'revoke the invite': 'Only the owner can revoke invites.',
  'transfer to the viewer': 'Only the owner can transfer ownership.',
};
const VIEW_ONLY = "View-only members can't make changes.";
const NO_HOUSEHOLD = 'You are not a member of a household.';
const NO_SUCH_MEMBER = 'No such member in this household.';
const NO_SUCH_INVITE = 'No such invite in this household.';

// [who, action, status, message when refused]
const cases: [Who | null, string, number, string?][] = [
  // The owner: every change to others; none to their own place; nothing of another household.
  ...Object.keys(OWNER_ONLY).map((action): [Who, string, number] => ['owner', action, 200]),
  ['owner', "change the owner's access", 403, "The owner's access can't be changed. Transfer ownership to someone else first."],
  ['owner', 'remove the owner', 403, "The owner can't be removed. Transfer ownership to someone else first."],
  ['owner', 'transfer to oneself', 400, 'You already own the household.'],
  ['owner', "change another household's owner", 404, NO_SUCH_MEMBER],
  ['owner', "remove another household's owner", 404, NO_SUCH_MEMBER],
  ['owner', "revoke another household's invite", 404, NO_SUCH_INVITE],
  ['owner', "transfer to another household's owner", 404, NO_SUCH_MEMBER],
  // Members with edit access: no household changes at all.
  ...Object.entries(OWNER_ONLY).map(([action, message]): [Who, string, number, string] => ['member', action, 403, message]),
  // View-only members change nothing.
  ...Object.keys(OWNER_ONLY).map((action): [Who, string, number, string] => ['viewer', action, 403, VIEW_ONLY]),
  // The owner of another household reaches none of this household's people or invites.
  ['outsider', 'make the member view-only', 404, NO_SUCH_MEMBER],
  ['outsider', 'remove the member', 404, NO_SUCH_MEMBER],
  ['outsider', 'revoke the invite', 404, NO_SUCH_INVITE],
  ['outsider', 'transfer to the viewer', 404, NO_SUCH_MEMBER],
  // Without a household, or without a session.
  ['nobody', 'rename', 403, NO_HOUSEHOLD],
  ['nobody', 'invite', 403, NO_HOUSEHOLD],
  [null, 'remove the member', 401, 'Not signed in.'],
  [null, 'transfer to the viewer', 401, 'Not signed in.'],
];

describe('who may change the household', () => {
  it.each(cases)('%s: %s → %i', async (who, name, status, message) => {
    const action = actions[name]!;
    const before = snapshot();
    const res = await call(who, action.method, action.path(), action.body?.());
    expect(res.status).toBe(status);
    if (status === 200) {
      action.done();
      // The answer is the household as it is after the change.
      expect(res.body).toEqual((await call(who, 'GET', '/api/household')).body);
    } else {
      expect(res.body).toEqual({ message });
      expect(snapshot()).toEqual(before);
    }
  });

  it.each(['owner', 'member', 'viewer', 'outsider'] as const)('%s reads its own household', async (who) => {
    const res = await call(who, 'GET', '/api/household');
    expect(res.status).toBe(200);
    expect(res.body.name).toBe(who === 'outsider' ? 'Elsewhere' : 'The Demo Household');
  });
});

describe('changes', () => {
  it.each([
    ['   ', 'Household name cannot be empty.'],
    ['x'.repeat(61), 'Keep the household name to 60 characters.'],
    ['Home\u0007', 'Household names cannot contain control or formatting characters.'],
  ])('refuses the name %j', async (name, message) => {
    const res = await call('owner', 'PATCH', '/api/household', { name });
    expect(res).toEqual({ status: 400, body: { message } });
    expect(householdName()).toBe('The Demo Household');
  });

  it('gives no one the owner role but by a transfer', async () => {
    const res = await call('owner', 'PATCH', `/api/household/members/${ids.member}`, { role: 'OWNER' });
    expect(res.status).toBe(400);
    expect(roleOf(ids.member)).toBe('MEMBER');
  });

  it('hands the owner controls over with a transfer', async () => {
    expect((await call('owner', 'POST', '/api/household/transfer', { userId: ids.member })).status).toBe(200);
    expect((await call('owner', 'GET', '/api/household')).body.viewerRole).toBe('MEMBER');
    expect(await call('owner', 'PATCH', '/api/household', { name: 'Mine' })).toEqual({
      status: 403,
      body: { message: 'Only the owner can rename the household.' },
    });
    expect((await call('member', 'DELETE', `/api/household/members/${ids.owner}`)).status).toBe(200);
    expect(roleOf(ids.owner)).toBeUndefined();
  });

  it("ends a removed member's access at their next request, and a demoted one's writes", async () => {
    const goal = { name: 'Boat', targetCents: 500_00, targetDate: null };
    expect((await call('viewer', 'POST', '/api/plaid/savings/goals', goal)).status).toBe(403);
    expect((await call('member', 'POST', '/api/plaid/savings/goals', goal)).status).toBe(200);

    await call('owner', 'PATCH', `/api/household/members/${ids.member}`, { role: 'VIEWER' });
    expect(await call('member', 'POST', '/api/plaid/savings/goals', goal)).toEqual({
      status: 403,
      body: { message: VIEW_ONLY },
    });

    await call('owner', 'DELETE', `/api/household/members/${ids.member}`);
    for (const [method, path] of [
      ['GET', '/api/household'],
      ['GET', '/api/plaid/savings'],
      ['GET', '/api/plaid/transactions'],
    ]) {
      expect(await call('member', method!, path!)).toEqual({ status: 403, body: { message: NO_HOUSEHOLD } });
    }
    // Their account and session stay.
    const session = await fetch(`${service.url}/api/auth/get-session`, {
      headers: { authorization: `Bearer ${tokens.member}` },
    });
    expect(((await session.json()) as { user: { email: string } }).user.email).toBe('member@fenmor.local');
  });
});

describe('invites', () => {
  async function invite(email: string, role: 'MEMBER' | 'VIEWER' = 'VIEWER') {
    return call('owner', 'POST', '/api/household/invites', { email, role });
  }
  const newestEmailTo = async (to: string) => (await readOutbox(service)).find((email) => email.to === to)!;

  it('sends a sign-up link that brings a new account into the household with its role', async () => {
    const res = await invite('  Robin@Example.com ', 'MEMBER');
    expect(res.status).toBe(200);
    const invites = res.body.invites as { email: string; role: string; expiresAt: string }[];
    expect(invites.at(-1)).toMatchObject({
      email: 'Robin@Example.com',
      role: 'MEMBER',
      expiresAt: new Date(clock.now() + 7 * DAY).toISOString(),
    });

    const email = await newestEmailTo('Robin@Example.com');
    expect(email.subject).toBe('Dana Demo invited you to The Demo Household on Fenmor');
    const link = linkIn(email);
    expect(link.href.startsWith(`${service.app.serviceConfig.clientOrigin}/signup?invite=`)).toBe(true);
    const code = link.searchParams.get('invite')!;
    expect(email.text).toContain(`Invite code: ${code}`);
    expect(email.text).toContain('with edit access');

    const signUp = await postJson(service, '/api/auth/sign-up/email', {
      name: 'Robin Reed',
      email: 'robin@example.com',
      password: TEST_PASSWORD,
      inviteCode: code,
    });
    expect(signUp.status).toBe(200);
    const household = (await call('owner', 'GET', '/api/household')).body;
    expect(household.members).toContainEqual(
      expect.objectContaining({ name: 'Robin Reed', email: 'robin@example.com', role: 'MEMBER' }),
    );
    expect(household.invites).toEqual([expect.objectContaining({ email: 'guest@fenmor.local' })]);
  });

  it('lets an existing account in no household join when it next signs in', async () => {
    expect((await invite('nell@example.com')).status).toBe(200);
    // The open session learns of it at its next request.
    expect((await call('nobody', 'GET', '/api/household')).status).toBe(403);
    const token = await sessionOf(service, 'nell@example.com');
    const res = await fetch(`${service.url}/api/household`, { headers: { authorization: `Bearer ${token}` } });
    expect(res.status).toBe(200);
    expect(((await res.json()) as { viewerRole: string }).viewerRole).toBe('VIEWER');
    expect(openInvites()).toEqual([{ email: 'guest@fenmor.local', role: 'VIEWER' }]);
  });

  it('joins no one by a revoked, replaced or expired invite', async () => {
    // Invited twice: the second invite replaces the first, whose code stops working.
    await invite('kit@example.com', 'MEMBER');
    const first = linkIn(await newestEmailTo('kit@example.com')).searchParams.get('invite')!;
    await invite('kit@example.com', 'VIEWER');
    expect(openInvites().filter((open) => open.email === 'kit@example.com')).toEqual([
      { email: 'kit@example.com', role: 'VIEWER' },
    ]);
    const signUp = await postJson(service, '/api/auth/sign-up/email', {
      name: 'Kit',
      email: 'kit@example.com',
      password: TEST_PASSWORD,
      inviteCode: first,
    });
    expect(signUp.status).toBe(400);

    // Revoked before the account signs in.
    const revoked = await invite('nell@example.com');
    const id = (revoked.body.invites as { id: string; email: string }[]).find((open) => open.email === 'nell@example.com')!.id;
    expect((await call('owner', 'DELETE', `/api/household/invites/${id}`)).status).toBe(200);
    await sessionOf(service, 'nell@example.com');
    expect(roleOf(findUserByEmail(service.app.db, 'nell@example.com')!.id)).toBeUndefined();

    // Expired: a week and a minute later.
    await invite('nell@example.com');
    clock.advance(7 * DAY + 60_000);
    try {
      await sessionOf(service, 'nell@example.com');
      expect(roleOf(findUserByEmail(service.app.db, 'nell@example.com')!.id)).toBeUndefined();
      // Still listed, so the owner sees it ran out.
      expect(openInvites()).toContainEqual({ email: 'nell@example.com', role: 'VIEWER' });
    } finally {
      clock.advance(-(7 * DAY + 60_000));
    }
  });

  it.each([
    ['member@fenmor.local', 409, 'member@fenmor.local is already in the household.'],
    ['NOHOUSEHOLD@fenmor.local', 409, 'NOHOUSEHOLD@fenmor.local already belongs to another household.'],
    ['not an address', 400, 'Enter a valid email address.'],
  ])('refuses to invite %s', async (email, status, message) => {
    const before = snapshot();
    expect(await invite(email)).toEqual({ status, body: { message } });
    expect(snapshot()).toEqual(before);
  });
});
