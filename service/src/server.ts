import { buildApp } from './app.js';
import { ConfigError, loadConfig, type ServiceConfig } from './config.js';
import { StartupError } from './errors.js';
import { DEMO_ACCOUNTS } from './seed.js';
import { totpUri } from './two-factor.js';

/** What a newcomer needs to sign in to the demo accounts; printed once, when they are created. */
function printDemoSecrets(config: ServiceConfig): void {
  if (config.demoPasswordGenerated) {
    console.log(`Demo password (FENMOR_DEMO_PASSWORD was not set): ${config.demoPassword}`);
  }
  for (const account of DEMO_ACCOUNTS.filter((candidate) => candidate.twoFactor)) {
    if (config.demoTotpSecretGenerated) {
      console.log(
        `Two-step sign-in key of ${account.email} (FENMOR_DEMO_TOTP_SECRET was not set): ${config.demoTotpSecret}\n` +
          '  Add it to an authenticator app as a time-based key (TOTP: SHA-1, 6 digits, 30 seconds), ' +
          `or import this address: ${totpUri(config.demoTotpSecret, account.email)}`,
      );
    }
    console.log(`Backup codes of ${account.email}, each works once: ${config.demoBackupCodes.join(' ')}`);
  }
  if (config.demoInviteCodeGenerated) {
    console.log(`Sign-up invite code, works once (FENMOR_DEMO_INVITE was not set): ${config.demoInviteCode}`);
  }
}

async function main(): Promise<void> {
  const config = loadConfig();
  const app = await buildApp(config);

  if (app.demoSeeded) {
    printDemoSecrets(config);
  } else if (config.demoPasswordGenerated) {
    console.log('Demo accounts keep the password and keys they were created with (FENMOR_DEMO_PASSWORD was not set).');
  }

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
      throw new StartupError(`Cannot listen on http://${config.host}:${config.port}: ${cause}. Stop what uses it, or set PORT.`);
    }
    throw error;
  }
  const address = app.server.address();
  const port = typeof address === 'object' && address ? address.port : config.port;
  console.log(`Fenmor local service listening on http://${config.host}:${port}`);
}

main().catch((error: unknown) => {
  // What the person starting the service can put right is one line; anything else a trace.
  if (error instanceof ConfigError) console.error(error.message);
  else if (error instanceof StartupError) console.error(`Fenmor local service: ${error.message}`);
  else console.error('Fenmor local service failed to start:', error);
  process.exit(1);
});
