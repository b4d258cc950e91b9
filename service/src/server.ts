import { buildApp } from './app.js';
import { ConfigError, loadConfig } from './config.js';
import { keepDemoSecrets } from './demo-secrets.js';
import { openLogFile, startBanner, type LogFile } from './start-up.js';

async function main(): Promise<void> {
  const config = loadConfig();
  const log: LogFile | null = config.logFile === null ? null : openLogFile(config.logFile);
  const app = await buildApp(config, log ? { logStream: log } : {});
  app.addHook('onClose', async () => {
    log?.close();
  });
  const secrets = keepDemoSecrets(config, app.demoSeeded, new Date(app.now()));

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

  await app.listen({ host: config.host, port: config.port });
  const address = app.server.address();
  const port = typeof address === 'object' && address ? address.port : config.port;
  process.stdout.write(
    startBanner({
      url: `http://${config.host}:${port}`,
      servesWebClient: config.webRoot !== null,
      secrets,
      logFile: config.logFile,
    }),
  );
}

main().catch((error: unknown) => {
  if (error instanceof ConfigError) console.error(error.message);
  else if ((error as NodeJS.ErrnoException).code === 'EADDRINUSE') {
    console.error(
      `Port ${process.env.PORT ?? '8787'} is taken by another program. Set PORT to a free one (PORT=8788 make run, or PORT=8788 npm start).`,
    );
  }
  else console.error('Fenmor local service failed to start:', error);
  process.exit(1);
});
