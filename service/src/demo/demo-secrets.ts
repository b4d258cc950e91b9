import { closeSync, existsSync, fchmodSync, mkdirSync, openSync, writeSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { ServiceConfig } from '../platform/config.js';
import { isMemoryPath } from '../platform/db.js';
import { DEMO_ACCOUNTS, DEMO_HOUSEHOLD_NAME } from './seed.js';
import type { SecretsNote } from '../start-up.js';
import { totpUri } from '../auth/two-factor.js';

/**
 * The demo accounts' secrets (password, the admin's authenticator key and backup codes, the
 * sign-up invite) are known only at the start that creates them. They are kept in a file beside
 * the database, readable by its owner alone, so a newcomer finds them at any later start.
 */

export const DEMO_SECRETS_FILE = 'demo-secrets.txt';

/** Where the secrets of the demo data in `dbPath` are kept; null for an in-memory database. */
export function demoSecretsPath(dbPath: string): string | null {
  return isMemoryPath(dbPath) ? null : join(dirname(dbPath), DEMO_SECRETS_FILE);
}

const ACCOUNT_NOTES: Record<string, string> = {
  'demo@fenmor.local': `owner of "${DEMO_HOUSEHOLD_NAME}"`,
  'member@fenmor.local': 'member',
  'viewer@fenmor.local': 'view only',
  'admin@fenmor.local': 'staff, signs in in two steps',
  'nohousehold@fenmor.local': 'in no household',
  'unverified@fenmor.local': 'e-mail address not verified',
};

/**
 * The secrets as lines of text. A value that came from a setting is named by that setting
 * rather than copied: whoever set it knows it.
 */
export function demoSecretLines(config: ServiceConfig): string[] {
  const lines = [
    config.demoPasswordGenerated
      ? `Password of every demo account: ${config.demoPassword}`
      : 'Password of every demo account: the value FENMOR_DEMO_PASSWORD had when they were created',
  ];
  for (const account of DEMO_ACCOUNTS.filter((candidate) => candidate.twoFactor)) {
    if (config.demoTotpSecretGenerated) {
      lines.push(
        `Two-step sign-in key of ${account.email}: ${config.demoTotpSecret}`,
        '  Add it to an authenticator app as a time-based key (TOTP: SHA-1, 6 digits, 30 seconds),',
        `  or import this address: ${totpUri(config.demoTotpSecret, account.email)}`,
      );
    } else {
      lines.push(`Two-step sign-in key of ${account.email}: the value of FENMOR_DEMO_TOTP_SECRET`);
    }
    // Read by tests from the service's output when the database is in memory: keep it one line.
    lines.push(`Backup codes of ${account.email}, each works once: ${config.demoBackupCodes.join(' ')}`);
  }
  lines.push(
    config.demoInviteCodeGenerated
      ? `Sign-up invite code, works once: ${config.demoInviteCode}`
      : 'Sign-up invite code, works once: the value of FENMOR_DEMO_INVITE',
  );
  return lines;
}

/** The whole file: the accounts, then their secrets. */
export function demoSecretsText(config: ServiceConfig, createdAt: Date): string {
  const width = Math.max(...DEMO_ACCOUNTS.map((account) => account.email.length));
  return [
    'Fenmor local service: the demo accounts',
    `Created ${createdAt.toISOString()} with the database ${config.dbPath}.`,
    'Delete both files to start over with new accounts and secrets.',
    '',
    ...DEMO_ACCOUNTS.map((account) => `  ${account.email.padEnd(width)}  ${ACCOUNT_NOTES[account.email] ?? ''}`.trimEnd()),
    '',
    ...demoSecretLines(config),
    '',
  ].join('\n');
}

/**
 * Writes the file, readable and writable by its owner only (its folder is created private when
 * missing). A file left by earlier demo data is replaced.
 */
export function writeDemoSecrets(path: string, text: string): void {
  mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  const fd = openSync(path, 'w', 0o600);
  try {
    // The mode given to open applies only to a new file.
    fchmodSync(fd, 0o600);
    writeSync(fd, text);
  } finally {
    closeSync(fd);
  }
}

/**
 * Where the demo accounts' secrets are: written to their file by the start that creates them
 * (printed instead when that fails, or when the database lives in memory).
 */
export function keepDemoSecrets(config: ServiceConfig, seeded: boolean, now: Date): SecretsNote {
  const path = demoSecretsPath(config.dbPath);
  if (path === null) {
    return seeded ? { kind: 'inline', lines: demoSecretLines(config) } : { kind: 'inline', lines: [] };
  }
  if (!seeded) return existsSync(path) ? { kind: 'file', path } : { kind: 'lost', path, dbPath: config.dbPath };
  try {
    writeDemoSecrets(path, demoSecretsText(config, now));
    return { kind: 'file', path };
  } catch (error) {
    return {
      kind: 'inline',
      lines: demoSecretLines(config),
      reason: `could not be written to ${path} (${(error as Error).message}); shown once, below`,
    };
  }
}

