// Notifications benchmark of the local finance service: one member with NOTES notifications
// (10,000 by default) in the demo household; the service in this process on a free 127.0.0.1 port.
// - The list (the bell's 10, the page's 20, an unread group filter, a later page by cursor) and
//   the unread count, each REQUESTS times over HTTP, beside GET /api/health in the same run.
// - The live feed: SOCKETS sockets (100 by default) of the member over WebSocket; a notification
//   raised ROUNDS times, timed from the raise until every socket has it.
// Targets: each list request under 20 ms at the median; the feed under 100 ms at the median.
// Exits with status 1 when a line misses its target (after printing every line).
import { cpus, loadavg } from 'node:os';
import { io as connect, type Socket } from '../../service/node_modules/socket.io-client/build/esm/index.js';
import { buildApp } from '../../service/src/app.js';
import { loadConfig } from '../../service/src/platform/config.js';
import { publishRelease } from '../../service/src/notifications/events.js';
import { insertNotification, listNotifications } from '../../service/src/notifications/storage.js';
import { KINDS } from '../../service/src/notifications/kinds.js';
import { percentile, printTable } from './support.mjs';

const NOTES = Number(process.env.NOTES ?? 10_000);
const REQUESTS = Number(process.env.REQUESTS ?? 200);
const SOCKETS = Number(process.env.SOCKETS ?? 100);
const ROUNDS = Number(process.env.ROUNDS ?? 30);
const LIST_TARGET_MS = 20;
const FEED_TARGET_MS = 100;
const PASSWORD = 'bench-password-1234';

const app = await buildApp(loadConfig({ FENMOR_DB: ':memory:', FENMOR_DEMO_PASSWORD: PASSWORD, PORT: '0' }), { logLevel: 'silent' });
await app.listen({ host: '127.0.0.1', port: 0 });
const address = app.server.address();
const url = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
let status = 0;
const sockets: Socket[] = [];
try {
  const signIn = await fetch(`${url}/api/auth/sign-in/email`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: 'demo@fenmor.local', password: PASSWORD }),
  });
  const token = signIn.headers.get('set-auth-token')!;
  const userId = app.db.prepare("SELECT id FROM users WHERE email = 'demo@fenmor.local'").pluck().get() as string;

  const started = Date.now() - NOTES * 60_000;
  app.db.transaction(() => {
    for (let i = 0; i < NOTES; i += 1) {
      const kind = KINDS[i % KINDS.length]!;
      const note = insertNotification(app.db, { userId, kind, title: `Notice ${i}`, body: 'A line of text about it.' }, started + i * 60_000);
      // Two in three are read.
      if (note && i % 3 !== 0) app.db.prepare('UPDATE notifications SET read_at = created_at WHERE id = ?').run(note.id);
    }
  })();
  const cursor = ((await (await fetch(`${url}/api/notifications?limit=20`, { headers: { authorization: `Bearer ${token}` } })).json()) as { nextCursor: string }).nextCursor;

  const cases: Array<[string, string]> = [
    ['health (baseline)', '/api/health'],
    ['bell: latest 10 and unread count', '/api/notifications?limit=10'],
    ['page: first 20', '/api/notifications?limit=20'],
    ['page: unread budgets', '/api/notifications?unread=1&group=budgets&limit=20'],
    ['page: second 20 by cursor', `/api/notifications?limit=20&cursor=${cursor}`],
  ];
  const rows = [['request', 'p50 ms', 'p95 ms', 'target', '']];
  for (const [name, path] of cases) {
    const times: number[] = [];
    for (let i = 0; i < REQUESTS; i += 1) {
      const t0 = performance.now();
      const res = await fetch(url + path, { headers: { authorization: `Bearer ${token}` } });
      await res.arrayBuffer();
      if (res.status !== 200) throw new Error(`${path} answered ${res.status}`);
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    const p50 = percentile(times, 50);
    const baseline = path === '/api/health';
    const ok = baseline || p50 < LIST_TARGET_MS;
    if (!ok) status = 1;
    rows.push([name, p50.toFixed(2), percentile(times, 95).toFixed(2), baseline ? '' : `< ${LIST_TARGET_MS}`, baseline ? '' : ok ? 'ok' : 'MISSED']);
  }

  // The same reads inside the service, without HTTP: what the list itself costs.
  const direct: number[] = [];
  for (let i = 0; i < REQUESTS; i += 1) {
    const t0 = performance.now();
    listNotifications(app.db, userId, { unreadOnly: false, group: null, cursor: null, limit: 20 });
    direct.push(performance.now() - t0);
  }
  direct.sort((a, b) => a - b);
  rows.push(['page: first 20, storage alone', percentile(direct, 50).toFixed(2), percentile(direct, 95).toFixed(2), '', '']);

  // The live feed.
  let waiting: { left: number; done: () => void } | null = null;
  for (let i = 0; i < SOCKETS; i += 1) {
    const socket = connect(url, { path: '/api/notifications/socket', transports: ['websocket'], auth: { token }, forceNew: true, reconnection: false });
    socket.on('notification', () => {
      if (waiting && --waiting.left === 0) waiting.done();
    });
    sockets.push(socket);
  }
  await Promise.all(sockets.map((socket) => (socket.connected ? null : new Promise((done) => socket.once('connect', done)))));
  const feedTimes: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const arrived = new Promise<void>((done) => {
      waiting = { left: SOCKETS, done };
    });
    const t0 = performance.now();
    publishRelease(app, { version: `bench-${round}`, title: `Release ${round}`, notes: 'New things.' });
    await arrived;
    feedTimes.push(performance.now() - t0);
  }
  feedTimes.sort((a, b) => a - b);
  const feedP50 = percentile(feedTimes, 50);
  const feedOk = feedP50 < FEED_TARGET_MS;
  if (!feedOk) status = 1;
  rows.push([`live feed to ${SOCKETS} sockets`, feedP50.toFixed(2), percentile(feedTimes, 95).toFixed(2), `< ${FEED_TARGET_MS}`, feedOk ? 'ok' : 'MISSED']);

  console.log(`notifications: ${NOTES} for one member, ${REQUESTS} requests a case, ${ROUNDS} feed rounds; ${cpus().length} cores, load ${loadavg()[0]!.toFixed(2)}`);
  printTable(rows);
} finally {
  for (const socket of sockets) socket.close();
  await app.close();
}
process.exit(status);
