// The signed-in start of the start-up benchmark needs a household to show: the demo household with
// `rows` transactions over five years (monthly bills and pay on every bank and card account, the
// rest everyday purchases, a year of daily balances), served by the local finance service on the
// port the release shell is built to call, and its owner signed in.
//
// usage (in service/): node --import tsx household.mts <database> <port> <rows> <token file>
//
// Builds the database unless one is already there, starts the service on 127.0.0.1:<port>, signs
// in, writes the session token to <token file> (readable by its owner only), prints
// "ready <address>" and serves until it gets SIGTERM or SIGINT. Exits 1 when any of it fails.
import { existsSync, writeFileSync } from 'node:fs';
import { HOUSEHOLD_BILLS, HOUSEHOLD_SHOPS, buildHousehold, signIn, startService, stopService } from '../ledger/support.mjs';

const [dbPath, port, rows, tokenFile] = process.argv.slice(2);
if (!dbPath || !/^\d+$/.test(port ?? '') || !/^\d+$/.test(rows ?? '') || !tokenFile) {
  console.error('usage: node --import tsx household.mts <database> <port> <rows> <token file>');
  process.exit(2);
}

if (existsSync(dbPath)) {
  console.log(`household: the database at ${dbPath} reused`);
} else {
  const started = performance.now();
  await buildHousehold(dbPath, {
    rows: Number(rows),
    years: 5,
    seed: 'bench/startup',
    bills: HOUSEHOLD_BILLS,
    shops: HOUSEHOLD_SHOPS,
  });
  console.log(`household: ${rows} transactions built in ${((performance.now() - started) / 1000).toFixed(1)} s`);
}

const service = await startService(dbPath, Number(port));
let stopping: Promise<void> | null = null;
const stop = () => {
  stopping ??= stopService(service.child).then(() => process.exit(0));
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
// The service ending on its own ends the household too: the benchmark then stops with its message.
service.child.on('exit', (code) => {
  if (stopping === null) {
    console.error(`household: the service ended (${String(code)})`);
    process.exit(1);
  }
});
try {
  writeFileSync(tokenFile, await signIn(service.url), { mode: 0o600 });
} catch (error) {
  console.error(`household: ${String(error)}`);
  await stopService(service.child);
  process.exit(1);
}
console.log(`ready ${service.url}`);
