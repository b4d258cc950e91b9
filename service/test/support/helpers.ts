import type { FastifyInstance } from 'fastify';
import { buildApp, type BuildOptions } from '../../src/app.js';
import { loadConfig } from '../../src/platform/config.js';

export const TEST_PASSWORD = 'test-password-for-demo-accounts';

export interface RunningService {
  app: FastifyInstance;
  /** "http://127.0.0.1:<port>" */
  url: string;
  close(): Promise<void>;
}

export interface StartOptions extends BuildOptions {
  /** Environment for loadConfig, on top of an in-memory database and TEST_PASSWORD. */
  env?: Record<string, string>;
  /** Registers test-only routes before the service starts listening. */
  setup?: (app: FastifyInstance) => void | Promise<void>;
  /** Port to listen on (a free one when absent), e.g. to start a stopped service again. */
  port?: number;
}

/** Starts the real service in-process on a free loopback port. */
export async function startService(options: StartOptions = {}): Promise<RunningService> {
  const config = loadConfig({ FENMOR_DB: ':memory:', FENMOR_DEMO_PASSWORD: TEST_PASSWORD, PORT: '0', ...options.env });
  const app = await buildApp(config, { logLevel: 'silent', ...options });
  try {
    await options.setup?.(app);
    await app.listen({ host: config.host, port: options.port ?? 0 });
  } catch (error) {
    await app.close();
    throw error;
  }
  const address = app.server.address();
  if (!address || typeof address === 'string') throw new Error('The service has no TCP address.');
  return { app, url: `http://127.0.0.1:${address.port}`, close: () => app.close() };
}
