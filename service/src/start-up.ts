import { closeSync, existsSync, fchmodSync, mkdirSync, openSync, renameSync, writeSync } from 'node:fs';
import { dirname } from 'node:path';
import { DEMO_ACCOUNTS } from './seed.js';

/**
 * What the service tells the person who started it, and where its request log goes. The terminal
 * gets a short block (where to open, how to sign in, how to stop); the request log goes to a file.
 */

/** A log file opened for this run. */
export interface LogFile {
  write(line: string): void;
  close(): void;
}

/**
 * Opens `path` for this run's log, private to its owner. The previous run's log is kept as
 * "<path>.1" and the one before it dropped, so the logs never take more than two runs' worth.
 */
export function openLogFile(path: string): LogFile {
  mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  if (existsSync(path)) renameSync(path, `${path}.1`);
  const fd = openSync(path, 'w', 0o600);
  fchmodSync(fd, 0o600);
  let open = true;
  return {
    write(line) {
      if (open) writeSync(fd, line);
    },
    close() {
      if (!open) return;
      open = false;
      closeSync(fd);
    },
  };
}

/** Where the demo accounts' secrets are to be found at this start. */
export type SecretsNote =
  /** In this file. */
  | { kind: 'file'; path: string }
  /** Nowhere but here: printed with the block (an in-memory database, or the file could not be written). */
  | { kind: 'inline'; lines: string[]; reason?: string }
  /** Not kept: the demo data was created before its secrets were kept in a file, or the file was removed. */
  | { kind: 'lost'; path: string; dbPath: string };

export interface BannerFacts {
  /** "http://127.0.0.1:8787" */
  url: string;
  /** The web client is served from `url`. */
  servesWebClient: boolean;
  secrets: SecretsNote;
  /** The log file, or null when the log goes to standard output. */
  logFile: string | null;
}

/** The block printed at every start. */
export function startBanner(facts: BannerFacts): string {
  const { url, secrets } = facts;
  const [first, ...others] = DEMO_ACCOUNTS.map((account) => account.email);
  const otherNames = others.map((email) => email.replace(/@.*$/, '@'));
  const last = otherNames.pop() ?? '';
  const lines = [`Fenmor local service listening on ${url}`];
  const row = (label: string, text: string) => lines.push(`  ${label.padEnd(8)}  ${text}`);
  if (facts.servesWebClient) row('Open', `${url}/ in a browser`);
  row('Sign in', `${first ?? ''} (owner); also ${otherNames.join(', ')} and ${last}${first?.replace(/^[^@]*@/, '') ?? ''}`);
  switch (secrets.kind) {
    case 'file':
      row('Secrets', `password, two-step key, backup codes, invite: ${secrets.path}`);
      break;
    case 'lost':
      row(
        'Secrets',
        `not kept for this demo data (${secrets.path} is missing); ` +
          `stop the service and delete ${secrets.dbPath} to start over with new ones`,
      );
      break;
    case 'inline':
      row('Secrets', secrets.reason ?? 'below, shown once (this database lives only as long as the service)');
      break;
  }
  row('E-mails', `${url}/dev/outbox`);
  if (facts.logFile !== null) row('Log', facts.logFile);
  row('Stop', 'Ctrl+C');
  if (secrets.kind === 'inline') lines.push(...secrets.lines);
  return `${lines.join('\n')}\n`;
}
