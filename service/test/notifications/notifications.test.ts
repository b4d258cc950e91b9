import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { request as httpRequest } from 'node:http';
import { io as connect, type Socket } from 'socket.io-client';
import { publishRelease, raiseDueBills, noteMemberJoined } from '../../src/notifications/events.js';
import { DAY, readOutbox, sessionOf, testClock } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';
import { householdOf, otherHousehold } from '../support/ledger-helpers.js';
import { api } from '../support/money-helpers.js';

interface Notification {
  id: string;
  kind: string;
  title: string;
  body: string;
  readAt: string | null;
  detail?: { markdown: string; link?: string };
  href?: string;
}
interface ListAnswer {
  items: Notification[];
  unreadCount: number;
  nextCursor: string | null;
  counts: Record<string, number>;
}

const PATH = '/api/notifications/socket';

async function list(service: RunningService, token: string, query = ''): Promise<ListAnswer> {
  const res = await api<ListAnswer>(service, token, 'GET', `/api/notifications${query}`);
  expect(res.status).toBe(200);
  return res.body;
}

/** A socket that records what it receives; `ready` settles with "connect" or the refusal. */
function open(service: RunningService, options: { token?: string; headers?: Record<string, string>; transport?: 'websocket' | 'polling' } = {}) {
  const received: unknown[] = [];
  const socket: Socket = connect(service.url, {
    path: PATH,
    transports: [options.transport ?? 'websocket'],
    reconnection: false,
    forceNew: true,
    ...(options.token ? { auth: { token: options.token } } : {}),
    ...(options.headers ? { extraHeaders: options.headers } : {}),
  });
  socket.on('notification', (payload: unknown) => received.push(payload));
  const ready = new Promise<'connected' | string>((resolve) => {
    socket.on('connect', () => resolve('connected'));
    socket.on('connect_error', (error: Error) => resolve(error.message));
  });
  return { socket, received, ready };
}

/** The status of a long-polling handshake sent with these headers (a Host of our choosing). */
function handshake(service: RunningService, headers: Record<string, string>): Promise<number> {
  const { port } = new URL(service.url);
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: '127.0.0.1', port, path: `${PATH}/?EIO=4&transport=polling`, headers }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on('error', reject);
    req.end();
  });
}

describe('notifications', () => {
  const clock = testClock(Date.parse('2026-12-14T15:00:00Z'));
  let service: RunningService;
  let owner: string;
  let member: string;
  let outsider: string;
  let householdId: string;

  beforeAll(async () => {
    service = await startService({ now: clock.now });
    [owner, member] = await Promise.all([sessionOf(service, 'demo@fenmor.local'), sessionOf(service, 'member@fenmor.local')]);
    outsider = await otherHousehold(service, clock.now());
    householdId = householdOf(service, 'demo@fenmor.local');
  });
  afterAll(() => service.close());

  it('starts the demo with the release note, the broken bank connections and what the day brings', async () => {
    const answer = await list(service, owner, '?limit=100');
    // The release note came first, so it is last.
    expect(answer.items.at(-1)).toMatchObject({ kind: 'RELEASE_NOTES', title: 'Notifications are here', detail: { link: 'https://fenmor.app/releases' } });
    expect(answer.items.at(-1)!.detail?.markdown).toContain('## Stay on top');
    expect(answer.items.filter((item) => item.kind === 'BANK_ATTENTION').map((item) => item.href)).toEqual(['/accounts', '/accounts']);
    expect(answer.unreadCount).toBe(answer.items.length);
    const counted: Record<string, number> = { bank: 0, budgets: 0, bills: 0, household: 0, product: 0 };
    const groupOf: Record<string, string> = { BANK_ATTENTION: 'bank', BUDGET_WARNING: 'budgets', BUDGET_EXCEEDED: 'budgets', BILL_DUE: 'bills', MEMBER_JOINED: 'household', RELEASE_NOTES: 'product' };
    for (const item of answer.items) counted[groupOf[item.kind]!]! += 1;
    expect(answer.counts).toEqual(counted);
  });

  it('pages by cursor, filters by group and unread, and marks read', async () => {
    publishRelease(service.app, { version: 'paging', title: 'Paging', notes: 'N' });
    const all = await list(service, member, '?limit=100');
    let cursor: string | null = null;
    const seen: string[] = [];
    do {
      const page: ListAnswer = await list(service, member, `?limit=3${cursor ? `&cursor=${cursor}` : ''}`);
      expect(page.items.length).toBeLessThanOrEqual(3);
      expect(page.counts).toEqual(all.counts);
      seen.push(...page.items.map((item) => item.id));
      cursor = page.nextCursor;
    } while (cursor !== null);
    expect(seen).toEqual(all.items.map((item) => item.id));
    expect(all.items[0]!.title).toBe('Paging');

    const product = await list(service, member, '?group=product');
    expect(product.items.map((item) => item.title)).toEqual(['Paging', 'Notifications are here']);
    const first = product.items[0]!;
    expect((await api(service, member, 'POST', '/api/notifications/read', { ids: [first.id, 'unknown'] })).status).toBe(200);
    const unread = await list(service, member, '?unread=1&limit=100');
    expect(unread.items.map((item) => item.id)).not.toContain(first.id);
    expect(unread.unreadCount).toBe(all.items.length - 1);
    expect(unread.items).toHaveLength(all.items.length - 1);
    expect(unread.counts).toEqual({ ...all.counts, product: 1 });
    expect((await api<Notification>(service, member, 'GET', `/api/notifications/${first.id}`)).body.readAt).not.toBeNull();

    expect((await api(service, member, 'POST', '/api/notifications/read-all')).status).toBe(200);
    expect((await list(service, member)).unreadCount).toBe(0);
    // The owner's copies were not touched.
    expect((await list(service, owner)).unreadCount).toBe(all.items.length);
  });

  it("never shows a member another member's or another household's notifications", async () => {
    const theirs = (await list(service, owner)).items[0]!;
    for (const token of [member, outsider]) {
      expect((await api(service, token, 'GET', `/api/notifications/${theirs.id}`)).status).toBe(404);
      await api(service, token, 'POST', '/api/notifications/read', { ids: [theirs.id] });
    }
    expect((await api<Notification>(service, owner, 'GET', `/api/notifications/${theirs.id}`)).body.readAt).toBeNull();
    // A release reaches every account; nothing of the demo household's does.
    expect((await list(service, outsider)).items.map((item) => item.kind)).toEqual(['RELEASE_NOTES', 'RELEASE_NOTES']);
    expect((await api(service, '', 'GET', '/api/notifications')).status).toBe(401);
  });

  it('refuses a socket without a valid session, from a foreign host or a foreign page, and sends it nothing', async () => {
    const { host } = new URL(service.url);
    expect(await handshake(service, { host })).toBe(200);
    expect(await handshake(service, { host: 'attacker.example' })).toBe(403);
    expect(await handshake(service, { host: `attacker.example:${new URL(service.url).port}` })).toBe(403);
    expect(await handshake(service, { host, origin: 'http://evil.example' })).toBe(403);

    const refused = [
      open(service),
      open(service, { token: 'not-a-session' }),
      open(service, { token: owner, transport: 'polling', headers: { origin: 'http://evil.example' } }),
    ];
    const outcomes = await Promise.all(refused.map((socket) => socket.ready));
    expect(outcomes.every((outcome) => outcome !== 'connected')).toBe(true);
    expect(outcomes.slice(0, 2)).toEqual(['Not signed in.', 'Not signed in.']);

    const mine = open(service, { token: owner });
    expect(await mine.ready).toBe('connected');
    publishRelease(service.app, { version: 'after-refusal', title: 'Live', notes: 'N' });
    await expect.poll(() => mine.received.length).toBe(1);
    for (const socket of refused) {
      expect(socket.received).toEqual([]);
      socket.socket.close();
    }
    mine.socket.close();
  });

  it('sends each member only their own notifications live, and stops at sign-out', async () => {
    const ownerSocket = open(service, { token: owner });
    const memberSocket = open(service, { token: member, transport: 'polling' });
    const outsiderSocket = open(service, { token: outsider });
    expect(await Promise.all([ownerSocket.ready, memberSocket.ready, outsiderSocket.ready])).toEqual(['connected', 'connected', 'connected']);

    service.app.db.prepare('INSERT INTO users (id, email, name, password_hash, email_verified, created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, ?)').run('new-member', 'new@fenmor.local', 'Nia New', 'x', '2026-12-14', '2026-12-14');
    service.app.db.prepare("INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, 'new-member', 'MEMBER', ?)").run(householdId, '2026-12-14T15:00:00Z');
    noteMemberJoined(service.app, householdId, 'new-member');
    await expect.poll(() => ownerSocket.received.length).toBe(1);
    await expect.poll(() => memberSocket.received.length).toBe(1);
    expect(ownerSocket.received[0]).toMatchObject({ kind: 'MEMBER_JOINED', title: expect.stringMatching(/^Nia New joined /), href: '/settings/household' });
    expect((ownerSocket.received[0] as Notification).id).not.toBe((memberSocket.received[0] as Notification).id);
    expect(outsiderSocket.received).toEqual([]);

    // The member signs out: the next notice reaches the owner only.
    expect((await api(service, member, 'POST', '/api/auth/sign-out')).status).toBeLessThan(300);
    publishRelease(service.app, { version: 'after-sign-out', title: 'After', notes: 'N' });
    await expect.poll(() => ownerSocket.received.length).toBe(2);
    await expect.poll(() => memberSocket.socket.connected).toBe(false);
    expect(memberSocket.received).toHaveLength(1);
    for (const socket of [ownerSocket, memberSocket, outsiderSocket]) socket.socket.close();
    member = await sessionOf(service, 'member@fenmor.local');
  });
});

describe('events that raise notifications', () => {
  const clock = testClock(Date.parse('2026-12-10T15:00:00Z'));
  let service: RunningService;
  let owner: string;
  let householdId: string;

  beforeAll(async () => {
    service = await startService({ now: clock.now });
    owner = await sessionOf(service, 'demo@fenmor.local');
    householdId = householdOf(service, 'demo@fenmor.local');
  });
  afterAll(() => service.close());

  const titlesOf = async (kind: string) => (await list(service, owner, '?limit=100')).items.filter((item) => item.kind === kind).map((item) => item.title);

  it('tells of a budget at 80% and of one passed, once each per budget and month', async () => {
    interface Month {
      unbudgeted: Array<{ category: string | null; spentCents: number }>;
    }
    const month = (await api<Month>(service, owner, 'GET', '/api/plaid/budgets')).body;
    const { category, spentCents } = month.unbudgeted.find((entry) => entry.category !== null && entry.spentCents >= 1000)! as { category: string; spentCents: number };
    const words = category.toLowerCase().replace(/_/g, ' ');
    const label = /^[A-Z0-9_]+$/.test(category) ? words.charAt(0).toUpperCase() + words.slice(1) : category;
    const setLimit = async (limitCents: number) =>
      expect((await api(service, owner, 'PUT', '/api/plaid/budgets', { category, month: '2026-12', limitCents })).status).toBe(200);
    const about = async (kind: string) => (await titlesOf(kind)).filter((title) => title.startsWith(`${label} budget`));

    await setLimit(Math.ceil(spentCents / 0.85)); // about 85 % spent
    expect(await about('BUDGET_WARNING')).toEqual([expect.stringMatching(/ budget at 8[45]%$/)]);
    expect(await about('BUDGET_EXCEEDED')).toEqual([]);
    await setLimit(Math.floor(spentCents / 2)); // passed
    await setLimit(spentCents * 10); // back under
    await setLimit(Math.floor(spentCents / 2)); // passed again in the same month
    await setLimit(Math.ceil(spentCents / 0.85)); // and back at the warning share
    expect(await about('BUDGET_EXCEEDED')).toEqual([`${label} budget exceeded`]);
    expect(await about('BUDGET_WARNING')).toHaveLength(1);

    // Every member of the household is told, each once.
    const member = await sessionOf(service, 'member@fenmor.local');
    const theirs = (await list(service, member, '?group=budgets&limit=100')).items.filter((item) => item.title.startsWith(`${label} budget`));
    expect(theirs.map((item) => item.kind).sort()).toEqual(['BUDGET_EXCEEDED', 'BUDGET_WARNING']);
  });

  it('tells of a failed sync of a connection that needs a sign-in, once a day', async () => {
    interface Item {
      id: string;
      institutionName: string;
      status: string;
    }
    const items = (await api<Item[]>(service, owner, 'GET', '/api/plaid/items')).body;
    const broken = items.find((item) => item.status === 'LOGIN_REQUIRED')!;
    const about = async () => (await titlesOf('BANK_ATTENTION')).filter((title) => title === `${broken.institutionName} needs attention`);
    // The demo told of it at start today already.
    expect(await about()).toHaveLength(1);
    expect((await api(service, owner, 'POST', `/api/plaid/items/${broken.id}/sync`)).status).toBe(409);
    expect((await api(service, owner, 'POST', `/api/plaid/items/${broken.id}/resync`)).status).toBe(409);
    expect(await about()).toHaveLength(1);
    clock.advance(DAY);
    expect((await api(service, owner, 'POST', `/api/plaid/items/${broken.id}/sync`)).status).toBe(409);
    expect(await about()).toHaveLength(2);
  });

  it('tells of a recurring bill three days before it is due, once', async () => {
    const stream = service.app.db
      .prepare(
        `SELECT s.label, s.predicted_next_date AS date, a.name AS accountName FROM recurring_streams s JOIN accounts a ON a.id = s.account_id
          WHERE s.household_id = ? AND s.direction = 'OUTFLOW' AND s.lifecycle = 'ACTIVE' AND s.predicted_next_date > ?
          ORDER BY s.predicted_next_date LIMIT 1`,
      )
      .get(householdId, '2026-12-20') as { label: string; date: string; accountName: string };
    expect(stream).toBeDefined();
    const told = async () =>
      (await list(service, owner, '?group=bills&limit=100')).items.filter((item) => item.title.startsWith(`${stream.label} is due`) && item.body.includes(stream.accountName));
    raiseDueBills(service.app, householdId);
    expect(await told()).toEqual([]);
    // Four days before: not yet. Three days before, at noon local time: told, once.
    clock.advance(Date.parse(`${stream.date}T12:00:00`) - 4 * DAY - clock.now());
    owner = await sessionOf(service, 'demo@fenmor.local');
    raiseDueBills(service.app, householdId);
    expect(await told()).toEqual([]);
    clock.advance(DAY);
    raiseDueBills(service.app, householdId);
    raiseDueBills(service.app, householdId);
    expect((await told()).map((item) => [item.title, item.href])).toEqual([[expect.stringMatching(/ is due on [A-Z][a-z]{2} \d+$/), '/recurring']]);
  });

  it('follows the preferences: in-app off stores nothing, e-mail on writes to the outbox', async () => {
    const prefs = await api<{ rows: Array<{ kind: string; inApp: boolean; email: boolean }> }>(service, owner, 'GET', '/api/notifications/preferences');
    expect(prefs.body.rows.map((row) => row.kind)).toEqual(['BANK_ATTENTION', 'BUDGET_WARNING', 'BUDGET_EXCEEDED', 'BILL_DUE', 'MEMBER_JOINED', 'RELEASE_NOTES']);
    const rows = prefs.body.rows.map((row) => (row.kind === 'RELEASE_NOTES' ? { ...row, inApp: false, email: true } : row));
    const saved = await api<{ rows: typeof rows }>(service, owner, 'PUT', '/api/notifications/preferences', { rows });
    expect(saved.body.rows.find((row) => row.kind === 'RELEASE_NOTES')).toEqual({ kind: 'RELEASE_NOTES', inApp: false, email: true });

    const outboxBefore = (await readOutbox(service)).length;
    publishRelease(service.app, { version: 'quiet', title: 'Quiet release', notes: 'N' });
    expect(await titlesOf('RELEASE_NOTES')).not.toContain('Quiet release');

    rows.find((row) => row.kind === 'RELEASE_NOTES')!.inApp = true;
    await api(service, owner, 'PUT', '/api/notifications/preferences', { rows });
    publishRelease(service.app, { version: 'loud', title: 'Loud release', notes: 'Something new.' });
    expect(await titlesOf('RELEASE_NOTES')).toContain('Loud release');
    const mail = (await readOutbox(service)).slice(0, (await readOutbox(service)).length - outboxBefore);
    expect(mail.map((email) => [email.to, email.subject])).toEqual([['demo@fenmor.local', 'Loud release']]);
    expect(mail[0]!.text).toMatch(/Something new\.\n\nOpen it in Fenmor: \S+\/notifications\?open=[0-9a-f-]+$/);

    // A viewer changes their own preferences and marks read like anyone.
    const viewer = await sessionOf(service, 'viewer@fenmor.local');
    expect((await api(service, viewer, 'PUT', '/api/notifications/preferences', { rows })).status).toBe(200);
    expect((await api(service, viewer, 'POST', '/api/notifications/read-all')).status).toBe(200);
  });
});
