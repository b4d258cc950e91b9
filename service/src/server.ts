import { buildApp } from './app.js';
import { ConfigError, loadConfig } from './config.js';

async function main(): Promise<void> {
  const config = loadConfig();
  const app = await buildApp(config);

  if (config.demoPasswordGenerated) {
    if (app.demoSeeded) {
      console.log(`Demo password (FENMOR_DEMO_PASSWORD was not set): ${config.demoPassword}`);
    } else {
      console.log('Demo accounts keep the password they were created with (FENMOR_DEMO_PASSWORD was not set).');
    }
  }

  let stopping = false;
  const stop = (signal: NodeJS.Signals) => {
    if (stopping) return;
    stopping = true;
    app.log.info({ signal }, 'stopping');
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
  console.log(`Fenmor local service listening on http://${config.host}:${port}`);
}

main().catch((error: unknown) => {
  if (error instanceof ConfigError) console.error(error.message);
  else console.error('Fenmor local service failed to start:', error);
  process.exit(1);
});
