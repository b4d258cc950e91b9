import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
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

// The build's mode picks the flavour (src/flavour.ts): the default mode makes the desktop client
// the shell embeds; "e2e" makes the test build that the end-to-end suites run; "web" makes the
// browser build that the local service serves from its own origin.
const outDirs: Record<string, string> = {
  production: 'dist-desktop',
  e2e: 'dist-e2e',
  web: 'dist-web',
};

export default defineConfig(({ mode }) => ({
  base: '/',
  plugins: [react()],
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
    setupFiles: ['./src/test/setup.ts'],
    // Under Node the two entry points would resolve to different builds ("react-router" to the
    // CommonJS one, "react-router/dom" to the ES one) that do not share the router's context.
    alias: [
      { find: /^react-router$/, replacement: routerBuild('index.mjs') },
      { find: /^react-router\/dom$/, replacement: routerBuild('dom-export.mjs') },
    ],
  },
}));
