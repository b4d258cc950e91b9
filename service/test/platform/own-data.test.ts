import { mkdtempSync, readFileSync, rmSync, statSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { ConfigError, loadConfig } from '../../src/platform/config.js';
import { startBanner } from '../../src/start-up.js';
import { postJson, sessionOf } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';

const tempDirs: string[] = [];
const services: RunningService[] = [];
afterEach(async () => {
  for (const service of services.splice(0)) await service.close();
  for (const dir of tempDirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

function dataFolder(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-own-'));
  tempDirs.push(dir);
  return join(dir, 'fenmor');
}

async function start(env: Record<string, string>): Promise<RunningService> {
  const service = await startService({ env });
  services.push(service);
  return service;
}

const PASSWORD = 'a long password of my own';

function signUp(service: RunningService, email: string, inviteCode?: string) {
  return postJson(service, '/api/auth/sign-up/email', { name: email.split('@')[0], email, password: PASSWORD, ...(inviteCode === undefined ? {} : { inviteCode }) });
}

/** The token of the newest link in the outbox file. */
function newestToken(file: string): string {
  const tokens = [...readFileSync(file, 'utf8').matchAll(/[?&]token=([\w-]+)/g)].map((match) => match[1]!);
  if (tokens.length === 0) throw new Error('No link in the outbox file.');
  return tokens.at(-1)!;
}

describe('starting without the demo', () => {
  it('reads FENMOR_DEMO as on or off, and refuses anything else', () => {
    expect(loadConfig({}).demo).toBe(true);
    expect(loadConfig({ FENMOR_DEMO: ' OFF ' }).demo).toBe(false);
    expect(loadConfig({ FENMOR_DEMO: 'on' }).demo).toBe(true);
    expect(() => loadConfig({ FENMOR_DEMO: 'no' })).toThrow(ConfigError);
    expect(loadConfig({ FENMOR_DB: '/data/fenmor/service.sqlite' }).outboxFile).toBe('/data/fenmor/outbox.txt');
    expect(loadConfig({ FENMOR_DB: ':memory:' }).outboxFile).toBeNull();
  });

  it('lets the first account found a household without an invite, then asks every later one for one', async () => {
    const data = dataFolder();
    const outboxFile = join(data, 'outbox.txt');
    const service = await start({ FENMOR_DEMO: 'off', FENMOR_DB: join(data, 'service.sqlite') });

    // No demo account exists, and the outbox page is not there.
    expect((await postJson(service, '/api/auth/sign-in/email', { email: 'demo@fenmor.local', password: PASSWORD })).status).toBe(401);
    expect((await fetch(`${service.url}/dev/outbox`)).status).toBe(404);
    expect(await (await fetch(`${service.url}/api/signup/status`)).json()).toEqual({ inviteRequired: false });

    expect((await signUp(service, 'ada@example.com')).status).toBe(200);
    expect(await (await fetch(`${service.url}/api/signup/status`)).json()).toEqual({ inviteRequired: true });
    const second = await signUp(service, 'bob@example.com', '');
    expect(second.status).toBe(400);
    expect(await second.json()).toMatchObject({ code: 'INVALID_INVITE' });

    // The confirmation e-mail went to a file only the user can read.
    expect(statSync(outboxFile).mode & 0o777).toBe(0o600);
    const mail = readFileSync(outboxFile, 'utf8');
    expect(mail).toContain('To: ada@example.com');
    expect(mail).toContain('Subject: Confirm your email for Fenmor');
    const verified = await fetch(`${service.url}/api/auth/verify-email?token=${newestToken(outboxFile)}`);
    expect(verified.status).toBe(200);

    const token = await sessionOf(service, 'ada@example.com', PASSWORD);
    const household = await fetch(`${service.url}/api/household`, { headers: { authorization: `Bearer ${token}` } });
    const body = (await household.json()) as { name: string; members: Array<{ email: string; role: string }> };
    expect(body.name).toBe("ada's household");
    expect(body.members).toEqual([expect.objectContaining({ email: 'ada@example.com', role: 'OWNER' })]);

    // The simulated bank is not offered to a household keeping its own money.
    const link = await postJson(service, '/api/plaid/link-token', {}, { authorization: `Bearer ${token}` });
    expect(link.status).toBe(503);
    // A password reset e-mail goes to the same file, after the first.
    await postJson(service, '/api/auth/request-password-reset', { email: 'ada@example.com' });
    expect(readFileSync(outboxFile, 'utf8').startsWith(mail)).toBe(true);
    expect(readFileSync(outboxFile, 'utf8').length).toBeGreaterThan(mail.length);
  });

  it('never changes an existing database when the setting is switched', async () => {
    const ownData = dataFolder();
    const ownDb = join(ownData, 'service.sqlite');
    const own = await start({ FENMOR_DEMO: 'off', FENMOR_DB: ownDb });
    await signUp(own, 'ada@example.com');
    await own.close();
    services.splice(0);

    // The demo switched on later adds no demo household to a database that has accounts.
    const demoOn = await start({ FENMOR_DB: ownDb });
    expect(demoOn.app.demoSeeded).toBe(false);
    const users = demoOn.app.db.prepare('SELECT email FROM users').all();
    expect(users).toEqual([{ email: 'ada@example.com' }]);
    await demoOn.close();
    services.splice(0);

    // Demo data stays whole with the demo switched off; only its outbox page goes.
    const demoData = dataFolder();
    const demoDb = join(demoData, 'service.sqlite');
    const demo = await start({ FENMOR_DB: demoDb });
    const count = () => demo.app.db.prepare('SELECT (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM transactions) AS n').get();
    const before = count();
    await demo.close();
    services.splice(0);
    const off = await start({ FENMOR_DEMO: 'off', FENMOR_DB: demoDb });
    expect(off.app.db.prepare('SELECT (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM transactions) AS n').get()).toEqual(before);
    expect((await fetch(`${off.url}/dev/outbox`)).status).toBe(404);
    expect(await (await fetch(`${off.url}/api/signup/status`)).json()).toEqual({ inviteRequired: true });
    expect(existsSync(join(demoData, 'outbox.txt'))).toBe(false);
  });

  it('says in the start-up block which mode runs and where e-mails go', () => {
    const banner = startBanner({
      url: 'http://127.0.0.1:8788',
      publicUrl: 'http://127.0.0.1:8788',
      servesWebClient: true,
      secrets: null,
      outboxFile: '/home/ada/.local/share/fenmor/outbox.txt',
      firstAccountOpen: true,
      logFile: null,
    });
    expect(banner).toContain('Mode      your own data (FENMOR_DEMO=off)');
    expect(banner).toContain('Start     create an account: the first one owns a new household');
    expect(banner).toContain('E-mails   written to /home/ada/.local/share/fenmor/outbox.txt');
    expect(banner).not.toContain('demo@fenmor.local');
    expect(banner).not.toContain('/dev/outbox');
  });
});
