import { randomBytes, randomInt } from 'node:crypto';
import { homedir } from 'node:os';
import { dirname, join, resolve } from 'node:path';

/** The service only ever listens on loopback. */
export const HOST = '127.0.0.1';
export const DEFAULT_PORT = 8787;

/** The desktop web view's page origin and the client's development server. */
export const DEFAULT_ALLOWED_ORIGINS: readonly string[] = [
  'fenmor-app://localhost',
  'http://127.0.0.1:4200',
  'http://localhost:4200',
];

export interface ServiceConfig {
  port: number;
  /**
   * True (the default) for the demo: the demo household is created in an empty database and the
   * e-mails the service would send are shown at /dev/outbox. False (FENMOR_DEMO=off) for a
   * person's own money: no demo data, the first account created owns a new household without an
   * invite, and e-mails go to a file only the user can read (`outboxFile`).
   */
  demo: boolean;
  /**
   * Where e-mails go when the demo is off: "outbox.txt" in the data folder (FENMOR_OUTBOX_FILE
   * overrides it), or null for an in-memory database, whose e-mails stay in its own outbox table.
   */
  outboxFile: string | null;
  host: typeof HOST;
  /** A file path, or ":memory:" for a database that lives as long as the process. */
  dbPath: string;
  /** Password given to every demo account when the demo household is seeded. */
  demoPassword: string;
  /** True when `demoPassword` was generated because FENMOR_DEMO_PASSWORD was not set. */
  demoPasswordGenerated: boolean;
  /** Base32 TOTP secret of the demo admin account's authenticator. */
  demoTotpSecret: string;
  /** True when `demoTotpSecret` was generated because FENMOR_DEMO_TOTP_SECRET was not set. */
  demoTotpSecretGenerated: boolean;
  /** Single-use backup codes given to the demo admin account when it is created. */
  demoBackupCodes: string[];
  /** Sign-up invite code seeded with the demo household. */
  demoInviteCode: string;
  /** True when `demoInviteCode` was generated because FENMOR_DEMO_INVITE was not set. */
  demoInviteCodeGenerated: boolean;
  /** Origin of the client pages that links in e-mails open (verification, password reset). */
  clientOrigin: string;
  /** Page origins allowed to call the API with credentials. */
  allowedOrigins: string[];
  /**
   * The service's own origin as the pages and links it builds name it (the hosted bank-link
   * address, the completion page); null for http://127.0.0.1 on the port it listens on.
   */
  publicOrigin: string | null;
  /**
   * `Host` values answered besides the loopback names on the service's own port: "name" (on the
   * service's port) or "name:port", lower case.
   */
  extraHosts: string[];
  logLevel: string;
  /** Where the request log goes: a file path, or null for standard output. */
  logFile: string | null;
  /** A built web client to serve from this service's own origin, or null for none. */
  webRoot: string | null;
}

type Env = Record<string, string | undefined>;

export class ConfigError extends Error {
  override name = 'ConfigError';
}

function parsePort(value: string | undefined): number {
  if (value === undefined || value.trim() === '') return DEFAULT_PORT;
  const text = value.trim();
  const port = Number(text);
  if (!/^\d+$/.test(text) || !Number.isInteger(port) || port < 0 || port > 65535) {
    throw new ConfigError(`PORT must be a whole number from 0 to 65535, got "${value}".`);
  }
  return port;
}

/** $XDG_DATA_HOME/fenmor/service.sqlite, else ~/.local/share/fenmor/service.sqlite. */
export function defaultDatabasePath(env: Env = process.env): string {
  const dataHome = env.XDG_DATA_HOME?.trim()
    ? env.XDG_DATA_HOME
    : join(homedir(), '.local', 'share');
  return join(dataHome, 'fenmor', 'service.sqlite');
}

function parseDatabasePath(env: Env): string {
  const value = env.FENMOR_DB?.trim();
  if (!value) return defaultDatabasePath(env);
  if (value === ':memory:') return value;
  return resolve(value);
}

/** The folder of the database file: where the service keeps its other files too. */
function dataFolderOf(dbPath: string): string | null {
  return dbPath === ':memory:' ? null : dirname(dbPath);
}

/**
 * FENMOR_LOG_FILE: a path, or "-" for standard output. By default the log goes to
 * "service.log" beside the database, or to standard output for an in-memory database.
 */
function parseLogFile(value: string | undefined, dbPath: string): string | null {
  const text = value?.trim();
  if (text === '-') return null;
  if (text) return resolve(text);
  const folder = dataFolderOf(dbPath);
  return folder === null ? null : join(folder, 'service.log');
}

function parseDemo(value: string | undefined): boolean {
  const text = value?.trim().toLowerCase() ?? '';
  if (text === '' || text === 'on') return true;
  if (text === 'off') return false;
  throw new ConfigError(`FENMOR_DEMO must be "on" or "off", got "${value}".`);
}

/** FENMOR_OUTBOX_FILE: a path; by default "outbox.txt" beside the database. */
function parseOutboxFile(value: string | undefined, dbPath: string): string | null {
  const text = value?.trim();
  if (text) return resolve(text);
  const folder = dataFolderOf(dbPath);
  return folder === null ? null : join(folder, 'outbox.txt');
}

function normaliseOrigin(origin: string): string {
  return origin.trim().replace(/\/+$/, '');
}

function parseAllowedOrigins(value: string | undefined): string[] {
  const extra = (value ?? '')
    .split(',')
    .map(normaliseOrigin)
    .filter((origin) => origin !== '');
  return [...new Set([...DEFAULT_ALLOWED_ORIGINS, ...extra])];
}

/** The desktop web view's page origin: where links in e-mails lead by default. */
export const DEFAULT_CLIENT_ORIGIN = 'fenmor-app://localhost';

function parseClientOrigin(value: string | undefined): string {
  const text = value?.trim() ? normaliseOrigin(value) : DEFAULT_CLIENT_ORIGIN;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new ConfigError(
      `FENMOR_CLIENT_ORIGIN must be an origin such as http://127.0.0.1:4200, got "${value}".`,
    );
  }
  const onlyOrigin =
    url.host !== '' &&
    url.username === '' &&
    url.password === '' &&
    (url.pathname === '' || url.pathname === '/') &&
    url.search === '' &&
    url.hash === '';
  if (!onlyOrigin) {
    throw new ConfigError(
      `FENMOR_CLIENT_ORIGIN must be an origin such as http://127.0.0.1:4200, got "${value}".`,
    );
  }
  return `${url.protocol}//${url.host}`;
}

function parsePublicOrigin(value: string | undefined): string | null {
  if (!value?.trim()) return null;
  let url: URL | null = null;
  try {
    url = new URL(normaliseOrigin(value));
  } catch {
    url = null;
  }
  const onlyOrigin =
    url !== null &&
    (url.protocol === 'http:' || url.protocol === 'https:') &&
    url.username === '' &&
    url.password === '' &&
    url.pathname === '/' &&
    url.search === '' &&
    url.hash === '';
  if (!url || !onlyOrigin) {
    throw new ConfigError(`FENMOR_PUBLIC_ORIGIN must be an http(s) origin such as http://127.0.0.1:8787, got "${value}".`);
  }
  return url.origin;
}

/** The names a loopback address goes by; the service answers them on its own port. */
export const LOOPBACK_HOST_NAMES: readonly string[] = ['127.0.0.1', 'localhost', '[::1]'];

const HOST_ENTRY = /^(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)*|\[[0-9a-f:.]+\])(?::\d{1,5})?$/;

function parseExtraHosts(value: string | undefined): string[] {
  const hosts = (value ?? '')
    .split(',')
    .map((host) => host.trim().toLowerCase())
    .filter((host) => host !== '');
  for (const host of hosts) {
    if (!HOST_ENTRY.test(host)) {
      throw new ConfigError(`FENMOR_ALLOWED_HOSTS must list host names such as fenmor.test or fenmor.test:8787, got "${host}".`);
    }
  }
  return [...new Set(hosts)];
}

/**
 * The `Host` values the service answers while it listens on `port`: its loopback names with that
 * port, the host of its public origin, and the extra hosts of the settings.
 */
export function allowedHostsFor(config: ServiceConfig, port: number): Set<string> {
  const withPort = (host: string) => (/:\d+$/.test(host) ? host : `${host}:${port}`);
  const hosts = new Set([...LOOPBACK_HOST_NAMES, ...config.extraHosts].map(withPort));
  if (config.publicOrigin) {
    const url = new URL(config.publicOrigin);
    hosts.add(url.host);
    // A browser leaves the scheme's default port out of the header.
    hosts.add(`${url.hostname}:${url.port || (url.protocol === 'https:' ? '443' : '80')}`);
  }
  // The same: a request to port 80 may name the host alone.
  if (port === 80) for (const host of LOOPBACK_HOST_NAMES) hosts.add(host);
  return hosts;
}

const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

/** A random base32 TOTP secret of 160 bits (32 characters). */
export function generateTotpSecret(): string {
  const bytes = randomBytes(20);
  let bits = 0;
  let value = 0;
  let out = '';
  for (const byte of bytes) {
    value = (value << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      out += BASE32[(value >>> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  return out;
}

function parseTotpSecret(value: string): string {
  const secret = value.replace(/[\s-]/g, '').replace(/=+$/, '').toUpperCase();
  if (!/^[A-Z2-7]+$/.test(secret) || secret.length < 16) {
    throw new ConfigError(
      'FENMOR_DEMO_TOTP_SECRET must be a base32 key (letters A-Z and digits 2-7) of at least 16 characters.',
    );
  }
  return secret;
}

/** Letters and digits that cannot be mistaken for each other when copied by hand. */
const CODE_ALPHABET = 'abcdefghjkmnpqrstuvwxyz23456789';

function randomCode(length: number): string {
  let out = '';
  for (let i = 0; i < length; i++) out += CODE_ALPHABET[randomInt(CODE_ALPHABET.length)];
  return out;
}

/** A backup code such as "k7mq2-xr9tp" (about 49 bits). */
export function generateBackupCode(): string {
  return `${randomCode(5)}-${randomCode(5)}`;
}

/** An invite code such as "FENMOR-7KQ2-XR9T". */
export function generateInviteCode(): string {
  return `FENMOR-${randomCode(4)}-${randomCode(4)}`.toUpperCase();
}

export const DEMO_BACKUP_CODE_COUNT = 10;

function parseInviteCode(value: string): string {
  if (!/^[\x21-\x7e]{4,64}$/.test(value)) {
    throw new ConfigError('FENMOR_DEMO_INVITE must be 4 to 64 visible characters without spaces.');
  }
  return value;
}

/** A random password of 24 URL-safe characters (144 bits). */
export function generatePassword(): string {
  return randomBytes(18).toString('base64url');
}

export function loadConfig(env: Env = process.env): ServiceConfig {
  const given = env.FENMOR_DEMO_PASSWORD;
  const demoPasswordGenerated = given === undefined || given === '';
  const givenSecret = env.FENMOR_DEMO_TOTP_SECRET?.trim();
  const givenInvite = env.FENMOR_DEMO_INVITE?.trim();
  const dbPath = parseDatabasePath(env);
  const webRoot = env.FENMOR_WEB_ROOT?.trim();
  return {
    port: parsePort(env.PORT),
    demo: parseDemo(env.FENMOR_DEMO),
    outboxFile: parseOutboxFile(env.FENMOR_OUTBOX_FILE, dbPath),
    host: HOST,
    dbPath,
    demoPassword: demoPasswordGenerated ? generatePassword() : given,
    demoPasswordGenerated,
    demoTotpSecret: givenSecret ? parseTotpSecret(givenSecret) : generateTotpSecret(),
    demoTotpSecretGenerated: !givenSecret,
    demoBackupCodes: Array.from({ length: DEMO_BACKUP_CODE_COUNT }, generateBackupCode),
    demoInviteCode: givenInvite ? parseInviteCode(givenInvite) : generateInviteCode(),
    demoInviteCodeGenerated: !givenInvite,
    clientOrigin: parseClientOrigin(env.FENMOR_CLIENT_ORIGIN),
    allowedOrigins: parseAllowedOrigins(env.FENMOR_ALLOWED_ORIGINS),
    publicOrigin: parsePublicOrigin(env.FENMOR_PUBLIC_ORIGIN),
    extraHosts: parseExtraHosts(env.FENMOR_ALLOWED_HOSTS),
    logLevel: env.FENMOR_LOG_LEVEL?.trim() || 'info',
    logFile: parseLogFile(env.FENMOR_LOG_FILE, dbPath),
    webRoot: webRoot ? resolve(webRoot) : null,
  };
}
