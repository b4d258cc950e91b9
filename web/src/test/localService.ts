// The real local finance service, started in-process for the tests of one file: on a free
// loopback port, with an in-memory database, and with the client's API origin pointed at it.

import { afterAll, beforeAll, vi } from 'vitest';
import { startService, type RunningService } from '../../../service/test/support/helpers';

type StartOptions = NonNullable<Parameters<typeof startService>[0]>;
export type ServiceApp = RunningService['app'];

export interface LocalService {
  /** The service's origin, "http://127.0.0.1:<port>". */
  readonly url: string;
  readonly app: ServiceApp;
  /** Method and path (with query) of every request the service received, in order. */
  readonly seen: string[];
  /** False between `stop` and `restart`. */
  readonly running: boolean;
  /** Stops the service; its port then refuses connections. */
  stop(): Promise<void>;
  /** Starts it again on the same port (same routes, a fresh database). */
  restart(): Promise<void>;
}

/**
 * Starts the service before the file's tests (with `setup` registering test-only routes) and
 * stops it after them. The client's API origin points at it meanwhile.
 */
export function startLocalService(setup?: StartOptions['setup']): LocalService {
  let running: RunningService | null = null;
  let url = '';
  const seen: string[] = [];

  const start = async (port?: number) => {
    running = await startService({
      ...(port === undefined ? {} : { port }),
      setup: async (app) => {
        app.addHook('onRequest', (request, _reply, done) => {
          seen.push(`${request.method} ${request.url}`);
          done();
        });
        // Stopping cuts every connection, as a stopped service would, instead of waiting for
        // requests still open (or connections that never sent one).
        app.addHook('preClose', (done) => {
          app.server.closeAllConnections();
          done();
        });
        await setup?.(app);
      },
    });
    url = running.url;
  };
  const stop = async () => {
    await running?.close();
    running = null;
  };

  beforeAll(async () => {
    await start();
    vi.stubEnv('VITE_API_ORIGIN', url);
  });
  afterAll(async () => {
    vi.unstubAllEnvs();
    await stop();
  });

  return {
    get url() {
      return url;
    },
    get app() {
      if (!running) throw new Error('The local service is not running.');
      return running.app;
    },
    seen,
    get running() {
      return running !== null;
    },
    stop,
    restart: () => start(Number(new URL(url).port)),
  };
}
