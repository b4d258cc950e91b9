import { randomBytes } from 'node:crypto';
import { homedir } from 'node:os';
import { join, resolve } from 'node:path';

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
  host: typeof HOST;
  /** A file path, or ":memory:" for a database that lives as long as the process. */
  dbPath: string;
  /** Password given to every demo account when the demo household is seeded. */
  demoPassword: string;
  /** True when `demoPassword` was generated because FENMOR_DEMO_PASSWORD was not set. */
  demoPasswordGenerated: boolean;
  /** Page origins allowed to call the API with credentials. */
  allowedOrigins: string[];
  logLevel: string;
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
  const dataHome = env.XDG_DATA_HOME?.trim() ? env.XDG_DATA_HOME : join(homedir(), '.local', 'share');
  return join(dataHome, 'fenmor', 'service.sqlite');
}

function parseDatabasePath(env: Env): string {
  const value = env.FENMOR_DB?.trim();
  if (!value) return defaultDatabasePath(env);
  if (value === ':memory:') return value;
  return resolve(value);
}

function normaliseOrigin(origin: string): string {
  return origin.trim().replace(/\/+$/, '');
}

function parseAllowedOrigins(value: string | undefined): string[] {
  const extra = (value ?? '').split(',').map(normaliseOrigin).filter((origin) => origin !== '');
  return [...new Set([...DEFAULT_ALLOWED_ORIGINS, ...extra])];
}

/** A random password of 24 URL-safe characters (144 bits). */
export function generatePassword(): string {
  return randomBytes(18).toString('base64url');
}

export function loadConfig(env: Env = process.env): ServiceConfig {
  const given = env.FENMOR_DEMO_PASSWORD;
  const demoPasswordGenerated = given === undefined || given === '';
  return {
    port: parsePort(env.PORT),
    host: HOST,
    dbPath: parseDatabasePath(env),
    demoPassword: demoPasswordGenerated ? generatePassword() : given,
    demoPasswordGenerated,
    allowedOrigins: parseAllowedOrigins(env.FENMOR_ALLOWED_ORIGINS),
    logLevel: env.FENMOR_LOG_LEVEL?.trim() || 'info',
  };
}
