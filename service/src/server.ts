import { buildApp } from './app.js';
import { ConfigError, loadConfig } from './platform/config.js';
import { keepDemoSecrets } from './demo/demo-secrets.js';
import { StartupError } from './platform/errors.js';
import { hasAccounts } from './auth/users.js';
import { pendingLogFile, startBanner, type PendingLogFile } from './start-up.js';

async function main(): Promise<void> {
  const config = loadConfig();
  // The log file is opened once the database is this service's: a second service on the same
  // data folder stops before it touches the running one's log.
  const log: PendingLogFile | null = config.logFile === null ? null : pendingLogFile(config.logFile);
  const app = await buildApp(config, log ? { logStream: log } : {}).catch((error: unknown) => {
    log?.close();
    throw error;
  });
  app.addHook('onClose', async () => {
    log?.close();
  });
  try {
    log?.open();
  } catch (error) {
    await app.close();
    throw error;
  }
  const secrets = config.demo ? keepDemoSecrets(config, app.demoSeeded, new Date(app.now())) : null;

  let stopping = false;
  const stop = (signal: NodeJS.Signals) => {
    if (stopping) return;
    stopping = true;
    app.log.info({ signal }, 'stopping');
    // Requests still open after a second (a client that keeps a connection busy) do not hold
    // the stop up.
    setTimeout(() => app.server.closeAllConnections(), 1000).unref();
    app.close().then(
      () => process.exit(0),
      (error: unknown) => {
        console.error('Fenmor local service did not stop cleanly:', error);
        process.exit(1);
      },
    );
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);

  try {
    await app.listen({ host: config.host, port: config.port });
  } catch (error) {
    await app.close();
    const code = (error as NodeJS.ErrnoException).code;
    if (code === 'EADDRINUSE' || code === 'EACCES') {
      const cause = code === 'EADDRINUSE' ? 'the port is in use' : 'permission denied';
      throw new StartupError(
        `Cannot listen on http://${config.host}:${config.port}: ${cause}. ` +
          'Stop what uses it, or set PORT to a free one (PORT=8788 make run, or PORT=8788 npm start).',
      );
    }
    throw error;
  }
  const address = app.server.address();
  const port = typeof address === 'object' && address ? address.port : config.port;
  process.stdout.write(
    startBanner({
      url: `http://${config.host}:${port}`,
      publicUrl: app.publicOrigin(),
      servesWebClient: config.webRoot !== null,
      secrets,
      outboxFile: config.outboxFile,
      firstAccountOpen: !config.demo && !hasAccounts(app.db),
      logFile: config.logFile,
    }),
  );
}

main().catch((error: unknown) => {
  // What the person starting the service can put right is one line; anything else a trace.
  if (error instanceof ConfigError) console.error(error.message);
  else if (error instanceof StartupError) console.error(`Fenmor local service: ${error.message}`);
  else console.error('Fenmor local service failed to start:', error);
  process.exit(1);
});
