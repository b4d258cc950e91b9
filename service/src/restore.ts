import { resolve } from 'node:path';
import { ConfigError, loadConfig } from './platform/config.js';
import { isMemoryPath } from './platform/db.js';
import { StartupError } from './platform/errors.js';
import { listBackups, restoreBackup, restoreCommand } from './platform/backups.js';

/**
 * `npm run restore -- <backup>`: puts a backup in place of the database FENMOR_DB names (the
 * service's default database without it). Without an argument it lists the database's backups.
 * It refuses while a service holds the database, and keeps the database it replaces beside it.
 */
function main(args: string[]): number {
  const { dbPath } = loadConfig();
  if (isMemoryPath(dbPath)) throw new ConfigError('FENMOR_DB is ":memory:": such a database has no backups.');
  const backup = args[0];
  if (backup === undefined || args.length > 1) {
    const backups = listBackups(dbPath);
    if (backups.length === 0) {
      console.log(`There are no backups of ${dbPath}.`);
      return args.length > 1 ? 2 : 0;
    }
    console.log(`Backups of ${dbPath}, newest first:`);
    for (const { path } of backups) console.log(`  ${path}`);
    console.log(`Restore one with: ${restoreCommand(dbPath, backups[0]!.path)}`);
    return args.length > 1 ? 2 : 0;
  }
  const aside = restoreBackup(dbPath, resolve(process.env.INIT_CWD ?? process.cwd(), backup));
  console.log(
    `Restored ${dbPath} from ${backup}.` +
      (aside === null ? '' : ` The database it replaced is kept as ${aside}.`),
  );
  return 0;
}

try {
  process.exitCode = main(process.argv.slice(2));
} catch (error) {
  if (error instanceof ConfigError || error instanceof StartupError) console.error(`Fenmor restore: ${error.message}`);
  else console.error('Fenmor restore failed:', error);
  process.exitCode = 1;
}
