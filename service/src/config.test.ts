import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { ConfigError, loadConfig } from './config.js';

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
});
