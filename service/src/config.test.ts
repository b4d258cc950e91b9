import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { ConfigError, allowedHostsFor, loadConfig } from './config.js';

describe('loadConfig', () => {
  it('defaults to loopback, port 8787 and a file under the data directory', () => {
    const config = loadConfig({ XDG_DATA_HOME: '/tmp/data' });
    expect(config).toMatchObject({ host: '127.0.0.1', port: 8787, dbPath: join('/tmp/data', 'fenmor', 'service.sqlite') });
    expect(config.allowedOrigins).toEqual(['fenmor-app://localhost', 'http://127.0.0.1:4200', 'http://localhost:4200']);
  });

  it('reads the port, database, password and extra origins', () => {
    const config = loadConfig({
      PORT: '9001',
      FENMOR_DB: ':memory:',
      FENMOR_DEMO_PASSWORD: 'given-password',
      FENMOR_ALLOWED_ORIGINS: ' http://127.0.0.1:5173/ , ,http://localhost:4200',
    });
    expect(config).toMatchObject({ port: 9001, dbPath: ':memory:', demoPassword: 'given-password', demoPasswordGenerated: false });
    expect(config.allowedOrigins).toEqual([
      'fenmor-app://localhost',
      'http://127.0.0.1:4200',
      'http://localhost:4200',
      'http://127.0.0.1:5173',
    ]);
  });

  it('generates a strong demo password when none is set', () => {
    const a = loadConfig({});
    const b = loadConfig({ FENMOR_DEMO_PASSWORD: '' });
    expect(a.demoPasswordGenerated && b.demoPasswordGenerated).toBe(true);
    expect(a.demoPassword).toMatch(/^[\w-]{24}$/);
    expect(a.demoPassword).not.toBe(b.demoPassword);
  });

  it.each(['-1', '65536', '80abc', '1.5'])('refuses PORT=%s', (port) => {
    expect(() => loadConfig({ PORT: port })).toThrow(ConfigError);
  });

  it('reads the client origin for links in e-mails', () => {
    expect(loadConfig({}).clientOrigin).toBe('fenmor-app://localhost');
    expect(loadConfig({ FENMOR_CLIENT_ORIGIN: ' http://127.0.0.1:4200/ ' }).clientOrigin).toBe('http://127.0.0.1:4200');
    for (const origin of ['not a url', 'http://127.0.0.1:4200/app', 'http://127.0.0.1:4200/?x=1', 'mailto:me@example.com']) {
      expect(() => loadConfig({ FENMOR_CLIENT_ORIGIN: origin }), origin).toThrow(ConfigError);
    }
  });

  it('takes the demo two-step key and invite code from the environment, or generates them', () => {
    const given = loadConfig({ FENMOR_DEMO_TOTP_SECRET: 'jbsw y3dp ehpk 3pxp', FENMOR_DEMO_INVITE: 'MY-INVITE' });
    expect(given).toMatchObject({
      demoTotpSecret: 'JBSWY3DPEHPK3PXP',
      demoTotpSecretGenerated: false,
      demoInviteCode: 'MY-INVITE',
      demoInviteCodeGenerated: false,
    });

    const a = loadConfig({});
    const b = loadConfig({});
    expect(a).toMatchObject({ demoTotpSecretGenerated: true, demoInviteCodeGenerated: true });
    expect(a.demoTotpSecret).toMatch(/^[A-Z2-7]{32}$/);
    expect(a.demoTotpSecret).not.toBe(b.demoTotpSecret);
    expect(a.demoInviteCode).not.toBe(b.demoInviteCode);
    expect(a.demoBackupCodes).toHaveLength(10);
    expect(new Set([...a.demoBackupCodes, ...b.demoBackupCodes]).size).toBe(20);
    for (const code of a.demoBackupCodes) expect(code).toMatch(/^[a-z2-9]{5}-[a-z2-9]{5}$/);
  });

  it.each([
    ['FENMOR_DEMO_TOTP_SECRET', 'JBSWY3DP'],
    ['FENMOR_DEMO_TOTP_SECRET', 'JBSWY3DPEHPK3PX1'],
    ['FENMOR_DEMO_INVITE', 'has space'],
  ])('refuses %s=%j', (name, value) => {
    expect(() => loadConfig({ [name]: value })).toThrow(ConfigError);
  });

  it('answers the loopback names on its own port, the public origin and the extra hosts', () => {
    const config = loadConfig({ FENMOR_ALLOWED_HOSTS: ' Fenmor.Test , box.lan:9999,', FENMOR_PUBLIC_ORIGIN: 'https://fenmor.example/' });
    expect(config.publicOrigin).toBe('https://fenmor.example');
    expect([...allowedHostsFor(config, 8787)].sort()).toEqual(
      ['127.0.0.1:8787', '[::1]:8787', 'box.lan:9999', 'fenmor.example', 'fenmor.example:443', 'fenmor.test:8787', 'localhost:8787'].sort(),
    );
    expect(loadConfig({}).publicOrigin).toBeNull();
  });

  it.each([
    ['FENMOR_ALLOWED_HOSTS', 'http://fenmor.test'],
    ['FENMOR_ALLOWED_HOSTS', 'fenmor.test/path'],
    ['FENMOR_ALLOWED_HOSTS', 'bad host'],
    ['FENMOR_PUBLIC_ORIGIN', 'fenmor-app://localhost'],
    ['FENMOR_PUBLIC_ORIGIN', 'http://127.0.0.1:8787/app'],
  ])('refuses %s=%j', (name, value) => {
    expect(() => loadConfig({ [name]: value })).toThrow(ConfigError);
  });
});
