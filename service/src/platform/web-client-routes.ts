import { createHash } from 'node:crypto';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, sep } from 'node:path';
import type { FastifyPluginAsync, FastifyReply } from 'fastify';
import { pathOf } from './request-path.js';

/**
 * Serves a built web client (FENMOR_WEB_ROOT) from this service's own origin, so a browser
 * reaches the app and its API at one address. Files are served as they are; any other address
 * without a file extension is a route of the client and gets its index page. The API, the
 * outbox and the hosted bank pages keep their own answers.
 */

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
};

/** Address prefixes that belong to the service, never to the client. */
const SERVICE_PREFIXES = ['/api/', '/dev/', '/link/'];

/** The hashes of the page's inline scripts, for its Content-Security-Policy. */
function inlineScriptHashes(html: string): string[] {
  const hashes: string[] = [];
  for (const match of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
    if (/\bsrc\s*=/i.test(match[1] ?? '')) continue;
    hashes.push(`'sha256-${createHash('sha256').update(match[2] ?? '', 'utf8').digest('base64')}'`);
  }
  return hashes;
}

/**
 * What the client's page may load and talk to: its own origin only, and in frames only the
 * page's own object addresses (a report's PDF shown by the browser's viewer).
 */
export function webClientPolicy(html: string): string {
  return [
    "default-src 'self'",
    `script-src 'self' ${inlineScriptHashes(html).join(' ')}`.trimEnd(),
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data: blob: https:",
    "font-src 'self' data:",
    "connect-src 'self'",
    "worker-src 'self' blob:",
    'frame-src blob:',
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'self'",
    "frame-ancestors 'none'",
  ].join('; ');
}

/**
 * The file under `root` for a request path, or null when there is none. Encoded separators,
 * dot segments and hidden names are refused, and the file must lie inside the root once links
 * are resolved.
 */
async function fileFor(root: string, path: string): Promise<string | null> {
  let decoded: string;
  try {
    decoded = decodeURIComponent(path);
  } catch {
    return null;
  }
  const segments = decoded.split('/').filter((segment) => segment !== '');
  if (segments.some((segment) => segment.startsWith('.') || /[\\\0]/.test(segment))) return null;
  try {
    const file = await realpath(join(root, ...segments));
    if (!file.startsWith(root + sep)) return null;
    return (await stat(file)).isFile() ? file : null;
  } catch {
    return null;
  }
}

const webClient: FastifyPluginAsync = async (app) => {
  const configured = app.serviceConfig.webRoot;
  if (configured === null) return;
  const root = await realpath(configured).catch(() => {
    throw new Error(`FENMOR_WEB_ROOT is not a folder: ${configured}`);
  });
  const index = join(root, 'index.html');

  const sendIndex = async (reply: FastifyReply) => {
    const html = await readFile(index, 'utf8');
    return reply
      .type(CONTENT_TYPES['.html']!)
      .header('cache-control', 'no-cache')
      .header('content-security-policy', webClientPolicy(html))
      .header('x-content-type-options', 'nosniff')
      .header('referrer-policy', 'same-origin')
      .send(html);
  };

  app.get('/*', async (request, reply) => {
    const path = pathOf(request.url);
    if (SERVICE_PREFIXES.some((prefix) => path.startsWith(prefix))) return reply.callNotFound();
    const file = path === '/' ? index : await fileFor(root, path);
    if (file === index) return sendIndex(reply);
    if (file !== null) {
      const type = CONTENT_TYPES[extname(file).toLowerCase()] ?? 'application/octet-stream';
      // Bundled files carry a content hash in their names; everything else is checked each time.
      const immutable = path.startsWith('/assets/');
      return reply
        .type(type)
        .header('cache-control', immutable ? 'public, max-age=31536000, immutable' : 'no-cache')
        .header('x-content-type-options', 'nosniff')
        .send(await readFile(file));
    }
    // Any other address that names no file is a route of the client.
    if (extname(path) === '' && !path.includes('/.')) return sendIndex(reply);
    return reply.callNotFound();
  });
};

export default webClient;
