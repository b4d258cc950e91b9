import cors from '@fastify/cors';
import AjvCompiler from '@fastify/ajv-compiler';
import Fastify, {
  LogController,
  type FastifyError,
  type FastifyInstance,
  type FastifyReply,
  type FastifyRequest,
  type FastifyServerOptions,
} from 'fastify';
import Database from 'better-sqlite3';
import { allowedHostsFor, HOST, type ServiceConfig } from './platform/config.js';
import { claimDatabase, isMemoryPath, openDatabase, type Db } from './platform/db.js';
import { HttpError, type ErrorBody } from './platform/errors.js';
import { pathOf } from './platform/request-path.js';
import { registerReadOnlyViewing } from './admin/access.js';
import { HOUSEKEEPING_INTERVAL_MS, pruneExpired } from './housekeeping.js';
import { routePlugins } from './routes.js';
import { demoSettingsOf, seedDemoData } from './demo/seed.js';
import { parseBearer, type SessionKind } from './auth/sessions.js';
import { registerWebSession } from './auth/web-session.js';

declare module 'fastify' {
  interface FastifyInstance {
    db: Db;
    serviceConfig: ServiceConfig;
    /** True when this start created the demo household (the database had no users). */
    demoSeeded: boolean;
    /** The service's clock in ms since the epoch; every expiry and lockout is measured by it. */
    now(): number;
    /**
     * The service's own origin for the addresses it builds (never the request's `Host`): the
     * configured public origin, else http://127.0.0.1 on the port it listens on.
     */
    publicOrigin(): string;
  }
  interface FastifyRequest {
    /** The token of "authorization: Bearer <token>" (or of the browser build's cookie), or null. */
    sessionToken: string | null;
    /** How `sessionToken` came: a bearer token, or the browser build's cookie. */
    sessionKind: SessionKind;
    /** The "x-two-factor-token" header, or null. */
    twoFactorToken: string | null;
  }
}

export interface BuildOptions {
  /** Where log lines go (standard output when absent); tests pass a stream to read them. */
  logStream?: { write(line: string): void };
  /** Overrides the configured log level ("silent" in most tests). */
  logLevel?: string;
  /** The clock (ms since the epoch); Date.now when absent. Tests pass one they can move. */
  now?: () => number;
  /** How often expired records are deleted while the service runs (every hour when absent). */
  housekeepingIntervalMs?: number;
}

/** Largest request body accepted by default; a route may set its own `bodyLimit`. */
export const BODY_LIMIT = 1024 * 1024;

/** Headers that carry secrets; they are never written to the log. */
const SECRET_HEADERS = ['authorization', 'x-two-factor-token', 'cookie', 'set-cookie', 'set-auth-token', 'set-two-factor-token'];

/**
 * Fastify's own request lines are off (one line per request is written by an onResponse hook),
 * and its warnings name the path without the query string.
 */
class ServiceLogController extends LogController {
  constructor() {
    super({ disableRequestLogging: true });
  }

  override headersAlreadySent(_error: Error, request: FastifyRequest, reply: FastifyReply): void {
    reply.log.warn(`Reply was already sent for ${request.method} ${loggedPathOf(request.url)}`);
  }
}

/** The path of a request address, without its query string (which may hold tokens). */

/** Path segments that are credentials themselves: bank-link tokens. */
const SECRET_PATH_SEGMENT = /(\/(?:link|link-sessions)\/)[^/]+/g;

/** The path of a request address as the log shows it: no query string, no token. */
export function loggedPathOf(url: string): string {
  return pathOf(url).replace(SECRET_PATH_SEGMENT, '$1[redacted]');
}

const TYPE_WORDS: Record<string, string> = {
  string: 'a text',
  number: 'a number',
  integer: 'an integer',
  boolean: 'true or false',
  array: 'a list',
  object: 'an object',
  null: 'null',
};

interface ValidationIssue {
  keyword: string;
  instancePath: string;
  params: Record<string, unknown>;
  message?: string;
}

/** One clear sentence for the first schema violation of a request part. */
export function describeValidation(context: string | undefined, issue: ValidationIssue): string {
  let field = issue.instancePath.replace(/^\//, '').replace(/\//g, '.');
  let problem: string;
  switch (issue.keyword) {
    case 'required':
      field = [field, String(issue.params.missingProperty)].filter(Boolean).join('.');
      problem = 'is required';
      break;
    case 'type': {
      const types = String(issue.params.type).split(',');
      problem = `must be ${types.map((type) => TYPE_WORDS[type] ?? type).join(' or ')}`;
      break;
    }
    case 'enum':
      problem = `must be one of ${(issue.params.allowedValues as unknown[]).map(String).join(', ')}`;
      break;
    case 'minLength':
      problem = issue.params.limit === 1 ? 'must not be empty' : `must be at least ${String(issue.params.limit)} characters long`;
      break;
    case 'maxLength':
      problem = `must be at most ${String(issue.params.limit)} characters long`;
      break;
    case 'minimum':
      problem = `must be at least ${String(issue.params.limit)}`;
      break;
    case 'maximum':
      problem = `must be at most ${String(issue.params.limit)}`;
      break;
    case 'minItems':
      problem = `must have at least ${String(issue.params.limit)} items`;
      break;
    case 'maxItems':
      problem = `must have at most ${String(issue.params.limit)} items`;
      break;
    case 'format':
      problem = `must be a valid ${String(issue.params.format)}`;
      break;
    case 'pattern':
      problem = 'has an invalid format';
      break;
    default:
      problem = issue.message ?? 'is invalid';
  }
  const part =
    context === 'querystring' ? 'Query parameter ' : context === 'params' ? 'Path parameter ' : context === 'headers' ? 'Header ' : '';
  if (field === '') return `${context === 'body' ? 'Request body' : 'Request'} ${problem}.`;
  return `${part}${field} ${problem}.`;
}

/** Error answers of the framework itself that are the client's fault. */
const FRAMEWORK_ERRORS: Record<string, { status: number; message: string }> = {
  FST_ERR_CTP_INVALID_JSON_BODY: { status: 400, message: 'Malformed JSON body.' },
  FST_ERR_CTP_BODY_TOO_LARGE: { status: 413, message: 'Request body is too large.' },
  FST_ERR_CTP_INVALID_MEDIA_TYPE: { status: 415, message: 'Request bodies must be JSON (content-type application/json).' },
  FST_ERR_CTP_INVALID_CONTENT_LENGTH: { status: 400, message: 'Request body length does not match its content-length.' },
  FST_ERR_BAD_URL: { status: 400, message: 'Malformed request address.' },
  FST_ERR_MAX_PARAM_LENGTH: { status: 414, message: 'Request address is too long.' },
};

/** Database failures that are not the request's fault but that a person can act on. */
const STORAGE_ERRORS: Record<string, { status: number; message: string }> = {
  SQLITE_FULL: { status: 507, message: 'The disk is full, so the change was not saved. Free some space and try again.' },
  SQLITE_BUSY: { status: 503, message: 'The database is busy. Try again in a moment.' },
};

function storageErrorOf(error: unknown): { status: number; message: string } | null {
  if (!(error instanceof Database.SqliteError)) return null;
  return STORAGE_ERRORS[error.code] ?? STORAGE_ERRORS[error.code.replace(/^(SQLITE_[A-Z]+)_.*$/, '$1')] ?? null;
}

function errorAnswer(error: FastifyError | HttpError | Error): { status: number; body: ErrorBody } | null {
  if (error instanceof HttpError) {
    return { status: error.statusCode, body: error.code ? { message: error.messages, code: error.code } : { message: error.messages } };
  }
  const fastifyError = error as FastifyError;
  if (fastifyError.validation && fastifyError.validation.length > 0) {
    return {
      status: 400,
      body: { message: describeValidation(fastifyError.validationContext, fastifyError.validation[0] as ValidationIssue) },
    };
  }
  const known = fastifyError.code ? FRAMEWORK_ERRORS[fastifyError.code] : undefined;
  if (known) return { status: known.status, body: { message: known.message } };
  if (fastifyError.code?.startsWith('FST_') && fastifyError.statusCode && fastifyError.statusCode >= 400 && fastifyError.statusCode < 500) {
    return { status: fastifyError.statusCode, body: { message: fastifyError.message } };
  }
  return null;
}

function handleError(this: FastifyInstance, error: FastifyError | Error, request: FastifyRequest, reply: FastifyReply) {
  const answer = errorAnswer(error);
  if (answer) return reply.code(answer.status).send(answer.body);
  const storage = storageErrorOf(error);
  if (storage) {
    request.log.warn(`storage: ${(error as InstanceType<typeof Database.SqliteError>).code}`);
    return reply.code(storage.status).send({ message: storage.message } satisfies ErrorBody);
  }
  request.log.error({ err: error }, 'unexpected error');
  return reply.code(500).send({ message: 'Internal error.' } satisfies ErrorBody);
}

/**
 * Request bodies are validated without type coercion, so a wrong type is an error; query and
 * path parameters (always texts on the wire) are coerced. Undeclared fields are removed from
 * bodies whose schema says `additionalProperties: false`, and are never an error.
 */
function validatorFactory() {
  const pool = AjvCompiler();
  type PoolOptions = NonNullable<Parameters<typeof pool>[1]>;
  return (externalSchemas: Parameters<typeof pool>[0], options?: PoolOptions) => {
    const withOptions = (custom: Record<string, unknown>) =>
      pool(externalSchemas, {
        ...options,
        customOptions: { ...options?.customOptions, ...custom, removeAdditional: true, useDefaults: true },
      } as PoolOptions);
    const strict = withOptions({ coerceTypes: false });
    const lenient = withOptions({ coerceTypes: 'array' });
    return (route: Parameters<ReturnType<typeof pool>>[0]) => (route.httpPart === 'body' ? strict(route) : lenient(route));
  };
}

/**
 * Builds the service: opens the database (applying migrations), seeds the demo household on
 * first start and registers every route. It does not listen; the caller does.
 */
export async function buildApp(config: ServiceConfig, options: BuildOptions = {}): Promise<FastifyInstance> {
  const logger: FastifyServerOptions['logger'] = {
    level: options.logLevel ?? config.logLevel,
    ...(options.logStream ? { stream: options.logStream } : {}),
    redact: {
      paths: SECRET_HEADERS.flatMap((name) => [`req.headers["${name}"]`, `res.headers["${name}"]`, `headers["${name}"]`]),
      censor: '[redacted]',
    },
    // Requests and replies are logged by method, path and status only: no headers, no bodies,
    // no query strings.
    serializers: {
      req: (request: { method?: string; url?: string }) => ({ method: request.method, path: loggedPathOf(request.url ?? '') }),
      res: (reply: { statusCode?: number }) => ({ statusCode: reply.statusCode }),
    },
  };

  const app = Fastify({
    logger,
    logController: new ServiceLogController(),
    bodyLimit: BODY_LIMIT,
    schemaController: { compilersFactory: { buildValidator: validatorFactory() } },
    frameworkErrors: (error, _request, reply) => {
      const known = FRAMEWORK_ERRORS[error.code];
      const body: ErrorBody = { message: known?.message ?? 'Bad request.' };
      (reply as FastifyReply).code(known?.status ?? 400).send(body);
    },
  });

  const now = options.now ?? Date.now;
  // One service writes to a database file: a second one on the same file does not start.
  const release = isMemoryPath(config.dbPath)
    ? () => {}
    : claimDatabase(
        config.dbPath,
        { pid: process.pid, address: config.port === 0 ? '' : `http://${HOST}:${config.port}` },
        now(),
      );
  let db: Db;
  try {
    db = openDatabase(config.dbPath);
  } catch (error) {
    release();
    throw error;
  }
  app.decorate('db', db);
  app.decorate('serviceConfig', config);
  app.decorate('now', () => now());
  app.decorate('publicOrigin', () => config.publicOrigin ?? `http://${HOST}:${listeningPort()}`);
  app.addHook('onClose', async () => {
    db.close();
    release();
  });
  try {
    // With the demo off nothing is ever added: a database keeps what it holds whichever way the
    // setting was when it was made.
    app.decorate('demoSeeded', config.demo ? await seedDemoData(db, demoSettingsOf(config), now()) : false);
    pruneExpired(db, now());
  } catch (error) {
    db.close();
    release();
    throw error;
  }
  const housekeeping = setInterval(() => {
    if (!db.open) return;
    try {
      pruneExpired(db, now());
    } catch (error) {
      app.log.warn({ err: error }, 'housekeeping failed');
    }
  }, options.housekeepingIntervalMs ?? HOUSEKEEPING_INTERVAL_MS);
  housekeeping.unref();
  app.addHook('onClose', async () => clearInterval(housekeeping));

  /** The port the service listens on (the configured one until it listens). */
  function listeningPort(): number {
    const address = app.server.address();
    return typeof address === 'object' && address ? address.port : config.port;
  }

  // Only requests addressed to the service itself are answered: a web page whose own name has
  // been pointed at this machine (DNS rebinding) sends its own name as the Host.
  let allowedHosts: { port: number; hosts: Set<string> } | null = null;
  app.addHook('onRequest', async (request, reply) => {
    const port = listeningPort();
    if (allowedHosts?.port !== port) allowedHosts = { port, hosts: allowedHostsFor(config, port) };
    const host = request.headers.host?.toLowerCase();
    if (host !== undefined && allowedHosts.hosts.has(host)) return;
    return reply
      .code(421)
      .header('cache-control', 'no-store')
      .send({ message: 'This service answers only at its own address.' } satisfies ErrorBody);
  });

  app.setErrorHandler(handleError);
  app.setNotFoundHandler((request, reply) => {
    reply.code(404).send({ message: `Not found: ${request.method} ${pathOf(request.url)}` } satisfies ErrorBody);
  });

  app.decorateRequest('sessionToken', null);
  app.decorateRequest('sessionKind', 'bearer');
  app.decorateRequest('twoFactorToken', null);
  app.addHook('onRequest', async (request) => {
    request.sessionToken = parseBearer(request.headers.authorization);
    const twoFactor = request.headers['x-two-factor-token'];
    request.twoFactorToken = typeof twoFactor === 'string' && twoFactor.trim() !== '' ? twoFactor.trim() : null;
  });

  // The browser build's session cookie (after the bearer token is read: it comes first).
  registerWebSession(app);
  // Staff viewing an account as its user change nothing (once the session's token is known).
  registerReadOnlyViewing(app);

  // A POST without a body but with a JSON content-type is taken as having no body.
  const parseJson = app.getDefaultJsonParser('error', 'error');
  app.removeContentTypeParser('application/json');
  app.addContentTypeParser('application/json', { parseAs: 'string' }, (request, body, done) => {
    const text = typeof body === 'string' ? body : body.toString('utf8');
    if (text.trim() === '') {
      done(null, undefined);
      return;
    }
    parseJson(request, text, done);
  });

  // Only the API is open to the client's page origins; the service's own pages (the outbox, the
  // hosted bank-link page) are for a person on this machine and no other origin reads them.
  const allowedOrigins = new Set(config.allowedOrigins);
  const apiCors = {
    origin: (origin: string | undefined, callback: (error: Error | null, allow: boolean) => void) =>
      callback(null, origin !== undefined && allowedOrigins.has(origin)),
    credentials: true,
    methods: ['GET', 'HEAD', 'POST', 'PUT', 'PATCH', 'DELETE'],
    allowedHeaders: ['content-type', 'authorization', 'x-two-factor-token'],
    exposedHeaders: ['set-auth-token', 'set-two-factor-token'],
    strictPreflight: false,
    maxAge: 600,
  };
  await app.register(cors, {
    delegator: (request, callback) => callback(null, pathOf(request.url).startsWith('/api/') ? apiCors : { origin: false }),
  });

  // 202 and 204 answers carry no body and no content type.
  app.addHook('onSend', async (_request, reply, payload) => {
    if (reply.statusCode !== 202 && reply.statusCode !== 204) return payload;
    reply.removeHeader('content-type');
    return null;
  });

  app.addHook('onResponse', async (request, reply) => {
    request.log.info(
      { method: request.method, path: loggedPathOf(request.url), status: reply.statusCode, ms: Math.round(reply.elapsedTime * 10) / 10 },
      'request',
    );
  });

  for (const plugin of routePlugins) await app.register(plugin);
  return app;
}
