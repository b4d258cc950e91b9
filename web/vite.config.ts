import react from '@vitejs/plugin-react';
import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { loadEnv, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const routerBuild = (file: string) =>
  fileURLToPath(new URL(`./node_modules/react-router/dist/development/${file}`, import.meta.url));

// Chunks: the entry (start-up, route table, React DOM, router); two shared modules every screen
// needs, preloaded by the entry document: "session" (theme store, session token, API client, bridge loader,
// transport) and "ui" (shared user-interface pieces, with React itself, which they pull in); one
// chunk per bridge module, loaded on first use; and the bundler's small module runtime, which the
// entry and "ui" share.
const sharedChunks = [
  {
    name: 'session',
    test: /([\\/]src[\\/]desktop[\\/](session|bridge|subscription|transport)\.ts|[\\/]src[\\/]flavour\.ts|[\\/]src[\\/]api[\\/][^\\/]+\.ts|preload-helper.*)$/,
  },
  { name: 'ui', test: /[\\/]src[\\/]app[\\/]ui[\\/]/ },
];

/** The origin of `address`, with the matching socket origin (ws: for http:, wss: for https:). */
function originAndSocket(address: string): string[] {
  const origin = new URL(address).origin;
  return [origin, origin.replace(/^http/, 'ws')];
}

/** The style attributes of the document WebKitGTK wraps its PDF viewer in: its body, then its frame. */
const WEBKIT_PDF_FRAME_STYLES = [
  'margin: 0px;height: 100vh;',
  'width: 100%; height: 100%; border: 0; display: block;',
];

/**
 * The built page's Content-Security-Policy, as a meta element ahead of everything else in its
 * head: scripts and styles only from the app itself (and the inline pre-paint theme script, by
 * its hash), the service (and its socket) for connections, images from the app, data:, blob: and
 * the service (profile pictures),
 * frames only for the page's own object addresses (a report PDF), and the two style attributes
 * of WebKitGTK's PDF frame by hash.
 * The test build may reach a service on any loopback port, which its tests choose; the browser
 * build only its own origin, which is the service's.
 */
function contentSecurityPolicy(mode: string): Plugin {
  const env = loadEnv(mode, fileURLToPath(new URL('.', import.meta.url)), 'VITE_');
  const connect = new Set(["'self'"]);
  for (const address of [
    // The browser build talks to the service that served it, on the page's own origin.
    mode === 'web' ? undefined : env.VITE_API_ORIGIN || 'http://127.0.0.1:8787',
    env.VITE_ERROR_REPORTING_ENDPOINT,
  ]) {
    if (address) for (const origin of originAndSocket(address)) connect.add(origin);
  }
  // Profile pictures are the service's own addresses, shown by image elements.
  const images = new Set(["'self'", 'data:', 'blob:']);
  if (mode !== 'web') images.add(new URL(env.VITE_API_ORIGIN || 'http://127.0.0.1:8787').origin);
  if (mode === 'e2e') {
    connect.add('http://127.0.0.1:*');
    connect.add('ws://127.0.0.1:*');
    images.add('http://127.0.0.1:*');
  }
  return {
    name: 'fenmor-content-security-policy',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(
          (m) =>
            `'sha256-${createHash('sha256')
              .update(m[1] ?? '')
              .digest('base64')}'`,
        );
        // WebKitGTK shows a PDF frame through a small document of its own, sized by two style
        // attributes; that document takes the page's policy, so exactly those two values are let
        // through by hash (nothing else inline is).
        const pdfViewerStyles = [
          "'unsafe-hashes'",
          ...WEBKIT_PDF_FRAME_STYLES.map(
            (style) => `'sha256-${createHash('sha256').update(style).digest('base64')}'`,
          ),
        ];
        const policy = [
          "default-src 'none'",
          ["script-src 'self'", ...inline].join(' '),
          ["style-src 'self'", ...pdfViewerStyles].join(' '),
          `img-src ${[...images].join(' ')}`,
          // The report preview: the web view's own PDF viewer shows the page's PDF object address.
          'frame-src blob:',
          "font-src 'self' data:",
          `connect-src ${[...connect].join(' ')}`,
          "base-uri 'none'",
          "form-action 'none'",
          "object-src 'none'",
        ].join('; ');
        return html.replace(
          /<meta charset="UTF-8" \/>/,
          (charset) =>
            `${charset}\n    <meta http-equiv="Content-Security-Policy" content="${policy}" />`,
        );
      },
    },
  };
}

// The build's mode picks the flavour (src/flavour.ts): the default mode makes the desktop client
// the shell embeds; "e2e" makes the test build that the end-to-end suites run; "web" makes the
// browser build that the local service serves from its own origin.
const outDirs: Record<string, string> = {
  production: 'dist-desktop',
  e2e: 'dist-e2e',
  web: 'dist-web',
};

// The service's pure rules (no storage, no Node) that the tour's sample data shares with it; its
// answer types are imported type-only through the same path.
const serviceSources = fileURLToPath(new URL('../service/src/', import.meta.url));

export default defineConfig(({ mode }) => ({
  base: '/',
  plugins: [react(), contentSecurityPolicy(mode)],
  resolve: { alias: [{ find: /^@service\//, replacement: serviceSources }] },
  server: {
    host: '127.0.0.1',
    port: 4200,
    strictPort: true,
  },
  build: {
    outDir: outDirs[mode] ?? `dist-${mode}`,
    emptyOutDir: true,
    // WebKitGTK and Chromium both know modulepreload.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: sharedChunks.map((chunk, i) => ({
            ...chunk,
            priority: sharedChunks.length - i,
          })),
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    // Many tests sign in against the local service, which hashes passwords with scrypt; on a busy
    // machine that takes seconds, so the defaults (5 s a test, 10 s a hook) are too tight.
    testTimeout: 30_000,
    hookTimeout: 60_000,
    setupFiles: ['./src/test/setup.ts'],
    // Under Node the two entry points would resolve to different builds ("react-router" to the
    // CommonJS one, "react-router/dom" to the ES one) that do not share the router's context.
    alias: [
      { find: /^react-router$/, replacement: routerBuild('index.mjs') },
      { find: /^react-router\/dom$/, replacement: routerBuild('dom-export.mjs') },
    ],
  },
}));
