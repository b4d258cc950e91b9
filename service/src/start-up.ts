import { closeSync, existsSync, fchmodSync, mkdirSync, openSync, renameSync, writeSync } from 'node:fs';
import { dirname } from 'node:path';
import { causeOf } from './platform/db.js';
import { StartupError } from './platform/errors.js';
import { DEMO_ACCOUNTS } from './demo/seed.js';

/**
 * What the service tells the person who started it, and where its request log goes. The terminal
 * gets a short block (where to open, how to sign in, how to stop); the request log goes to a file.
 */

/** A log file for this run. */
export interface LogFile {
  write(line: string): void;
  close(): void;
}

/** A log file that is opened once the service owns its data folder; lines before that wait. */
export interface PendingLogFile extends LogFile {
  /** Opens the file (see `openLogFile`) and writes the lines kept so far. */
  open(): void;
}

/**
 * Opens `path` for this run's log, private to its owner. The previous run's log is kept as
 * "<path>.1" and the one before it dropped, so the logs never take more than two runs' worth.
 * Failures name the file and the cause.
 */
export function openLogFile(path: string): LogFile {
  let fd: number;
  try {
    mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
    if (existsSync(path)) renameSync(path, `${path}.1`);
    fd = openSync(path, 'w', 0o600);
    fchmodSync(fd, 0o600);
  } catch (error) {
    throw new StartupError(`Cannot open the log file ${path}: ${causeOf(error)}.`);
  }
  return logFileOn(fd);
}

/**
 * The log written to the open file `fd`. A line that cannot be written (the disk is full) is
 * dropped and never thrown: the request it is about, its data and its answer come first. The
 * next line that can be written is preceded by one that says how many were lost.
 */
export function logFileOn(fd: number): LogFile {
  let open = true;
  let lost = 0;
  return {
    write(line) {
      if (!open) return;
      try {
        if (lost > 0) {
          writeSync(fd, `${JSON.stringify({ level: 40, time: Date.now(), msg: `${lost} log lines were lost: the log file could not be written` })}\n`);
          lost = 0;
        }
        writeSync(fd, line);
      } catch {
        lost += 1;
      }
    },
    close() {
      if (!open) return;
      open = false;
      closeSync(fd);
    },
  };
}

/**
 * The log file at `path`, opened only when `open` is called: a second service that finds the
 * database taken must not move aside the log of the one that has it.
 */
export function pendingLogFile(path: string): PendingLogFile {
  let kept: string[] | null = [];
  let file: LogFile | null = null;
  return {
    open() {
      if (file !== null || kept === null) return;
      file = openLogFile(path);
      for (const line of kept) file.write(line);
      kept = null;
    },
    write(line) {
      if (file !== null) file.write(line);
      else kept?.push(line);
    },
    close() {
      kept = null;
      file?.close();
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
  /** Where a person opens the service's pages: `url`, or the configured public origin. */
  publicUrl: string;
  /** The web client is served from `url`. */
  servesWebClient: boolean;
  /** The demo's secrets, or null when the demo is off. */
  secrets: SecretsNote | null;
  /** With the demo off: where e-mails go (null: the in-memory database's outbox table). */
  outboxFile?: string | null;
  /** With the demo off: no account exists yet, so the first one needs no invite. */
  firstAccountOpen?: boolean;
  /** The log file, or null when the log goes to standard output. */
  logFile: string | null;
}

/** The block printed at every start. */
export function startBanner(facts: BannerFacts): string {
  const { url, secrets } = facts;
  if (secrets === null) return ownDataBanner(facts);
  const [first, ...others] = DEMO_ACCOUNTS.map((account) => account.email);
  const otherNames = others.map((email) => email.replace(/@.*$/, '@'));
  const last = otherNames.pop() ?? '';
  const lines = [`Fenmor local service listening on ${url}`];
  const row = (label: string, text: string) => lines.push(`  ${label.padEnd(8)}  ${text}`);
  if (facts.servesWebClient) row('Open', `${facts.publicUrl}/ in a browser`);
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
  row('E-mails', `${facts.publicUrl}/dev/outbox`);
  if (facts.logFile !== null) row('Log', facts.logFile);
  row('Stop', 'Ctrl+C');
  if (secrets.kind === 'inline') lines.push(...secrets.lines);
  return `${lines.join('\n')}\n`;
}

/** The block of a service started with the demo off. */
function ownDataBanner(facts: BannerFacts): string {
  const lines = [`Fenmor local service listening on ${facts.url}`];
  const row = (label: string, text: string) => lines.push(`  ${label.padEnd(8)}  ${text}`);
  row('Mode', 'your own data (FENMOR_DEMO=off): no demo household, no simulated bank');
  if (facts.servesWebClient) row('Open', `${facts.publicUrl}/ in a browser`);
  if (facts.firstAccountOpen) row('Start', 'create an account: the first one owns a new household and needs no invite');
  row('E-mails', facts.outboxFile ? `written to ${facts.outboxFile} (only you can read it)` : 'kept in memory only');
  if (facts.logFile !== null) row('Log', facts.logFile);
  row('Stop', 'Ctrl+C');
  return `${lines.join('\n')}\n`;
}
