// Checks of the built client: the desktop build (dist-desktop, what the shell embeds) holds no
// test double, no API origin override and none of the browser build's bridge modules, while the
// test build (dist-e2e) and the browser build (dist-web) do, which shows the markers searched for
// are the right ones; and the pages carry their Content-Security-Policy. Run after `npm run
// build`, `npm run build:e2e` and `npm run build:web`:
//   node --test web/scripts/builds.test.mjs
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative, sep } from 'node:path';
import { before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const web = fileURLToPath(new URL('..', import.meta.url));

/** Every file of a build as [relative path, text]. */
function buildFiles(folder) {
  const root = join(web, folder);
  assert.ok(existsSync(join(root, 'index.html')), `${folder} is not built`);
  return readdirSync(root, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => {
      const path = join(entry.parentPath, entry.name);
      return [path.slice(root.length + 1), readFileSync(path, 'latin1')];
    });
}

// What only the test double and the origin override bring into a bundle.
const testOnly = [
  ['the shell stand-in', /__FENMOR_DOUBLE__|browserShell/],
  ['the API origin override', /__FENMOR_API_ORIGIN__/],
];

// What only the browser build's bridge modules (src/desktop/browser) bring into a bundle: texts
// of their own. Modules without one are covered by the module lists below.
const browserOnly = [
  [
    'the browser tab for the bank (browser/plaid)',
    /fenmor-plaid-link|The browser blocked the new tab/,
  ],
  ["the browser's update notice (browser/updates)", /Reload the page to get the newest Fenmor\./],
];

describe('client builds', () => {
  it('the desktop build holds neither the shell stand-in nor the origin override', () => {
    const files = buildFiles('dist-desktop');
    for (const [what, marker] of testOnly) {
      const found = files.filter(([path, text]) => marker.test(path) || marker.test(text));
      assert.deepEqual(
        found.map(([path]) => path),
        [],
        `${what} is in the desktop build`,
      );
    }
  });

  it("the desktop build holds none of the browser build's bridge modules", () => {
    const files = buildFiles('dist-desktop');
    for (const [what, marker] of browserOnly) {
      const found = files.filter(([, text]) => marker.test(text));
      assert.deepEqual(
        found.map(([path]) => path),
        [],
        `${what} is in the desktop build`,
      );
    }
  });

  it('the browser build holds them, so those markers are the right ones', () => {
    const files = buildFiles('dist-web');
    for (const [what, marker] of browserOnly) {
      assert.ok(
        files.some(([, text]) => marker.test(text)),
        `${what} is missing from the browser build`,
      );
    }
  });

  it('the test build holds both, so the markers above are the right ones', () => {
    const files = buildFiles('dist-e2e');
    for (const [what, marker] of testOnly) {
      assert.ok(
        files.some(([path, text]) => marker.test(path) || marker.test(text)),
        `${what} is missing from the test build`,
      );
    }
  });
});

/**
 * The source modules each flavour's bundle is made of, from a build of the current sources into a
 * temporary folder (the built folders are left alone): paths relative to web/, with "/".
 */
async function bundledModules(mode) {
  const outDir = mkdtempSync(join(tmpdir(), `fenmor-${mode}-modules-`));
  const modules = new Set();
  try {
    await build({
      root: web,
      mode,
      logLevel: 'silent',
      build: { outDir, emptyOutDir: true },
      plugins: [
        {
          name: 'list-bundled-modules',
          generateBundle(_options, bundle) {
            for (const output of Object.values(bundle)) {
              if (output.type !== 'chunk') continue;
              for (const id of output.moduleIds) {
                if (id.startsWith(web)) modules.add(relative(web, id).split(sep).join('/'));
              }
            }
          },
        },
      ],
    });
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
  return [...modules];
}

describe('the modules each flavour is bundled from', () => {
  const browserModule = /^src\/desktop\/browser\//;
  const bundles = new Map();
  before(async () => {
    for (const mode of ['production', 'web']) bundles.set(mode, await bundledModules(mode));
  });

  it('the desktop build has none from src/desktop/browser', () => {
    assert.deepEqual(
      bundles.get('production').filter((id) => browserModule.test(id)),
      [],
    );
    // The list is the real one: the desktop build's own bridge modules are in it.
    assert.ok(bundles.get('production').includes('src/desktop/plaid.ts'));
  });

  it("the browser build has every one of them, and none of the shell's bridge modules", () => {
    const browserModules = readdirSync(join(web, 'src/desktop/browser'))
      .filter((name) => /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name))
      .map((name) => `src/desktop/browser/${name}`);
    assert.ok(browserModules.length > 0);
    const webBundle = bundles.get('web');
    assert.deepEqual(
      browserModules.filter((id) => !webBundle.includes(id)),
      [],
    );
    for (const shellOnly of [
      'src/desktop/plaid.ts',
      'src/desktop/secrets.ts',
      'src/desktop/browserShell.ts',
    ])
      assert.ok(!webBundle.includes(shellOnly), `${shellOnly} is in the browser build`);
  });
});

/** The page's policy as a map of directive to its sources. */
function pagePolicy(folder) {
  const html = readFileSync(join(web, folder, 'index.html'), 'utf8');
  const meta = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)"/);
  assert.ok(meta, `${folder}/index.html has no Content-Security-Policy`);
  assert.ok(
    html.indexOf(meta[0]) < html.indexOf('<script'),
    'the policy comes after a script it must cover',
  );
  const directives = new Map(
    meta[1].split(';').map((d) => {
      const [name, ...sources] = d.trim().split(/\s+/);
      return [name, sources];
    }),
  );
  const inlineScripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  return { directives, inlineScripts };
}

describe("the built page's Content-Security-Policy", () => {
  for (const [folder, connect] of [
    ['dist-desktop', ['http://127.0.0.1:8787', 'ws://127.0.0.1:8787']],
    ['dist-e2e', ['http://127.0.0.1:*', 'ws://127.0.0.1:*']],
    ['dist-web', ["'self'"]],
  ]) {
    it(`${folder}: own scripts and styles, the theme script by hash, the service to connect to`, () => {
      const { directives, inlineScripts } = pagePolicy(folder);
      assert.deepEqual(directives.get('default-src'), ["'none'"]);
      const scripts = directives.get('script-src');
      assert.equal(scripts[0], "'self'");
      assert.equal(inlineScripts.length, 1, 'one inline script: the pre-paint theme script');
      const hash = createHash('sha256').update(inlineScripts[0]).digest('base64');
      assert.deepEqual(scripts.slice(1), [`'sha256-${hash}'`]);
      // Inline styles: only the two attributes WebKitGTK's PDF frame document sizes its viewer with.
      const frameStyles = [
        'margin: 0px;height: 100vh;',
        'width: 100%; height: 100%; border: 0; display: block;',
      ].map((style) => `'sha256-${createHash('sha256').update(style).digest('base64')}'`);
      assert.deepEqual(directives.get('style-src'), ["'self'", "'unsafe-hashes'", ...frameStyles]);
      // Images: the app's own, data: and blob: addresses, and the service's (profile pictures).
      assert.deepEqual(directives.get('img-src').slice(0, 3), ["'self'", 'data:', 'blob:']);
      for (const origin of directives.get('img-src').slice(3))
        assert.ok(directives.get('connect-src').includes(origin), origin);
      if (folder === 'dist-web') assert.deepEqual(directives.get('img-src'), ["'self'", 'data:', 'blob:']);
      for (const origin of connect)
        assert.ok(directives.get('connect-src').includes(origin), origin);
      // The browser build is served by the service: it connects to its own origin and no other.
      if (folder === 'dist-web') assert.deepEqual(directives.get('connect-src'), ["'self'"]);
      for (const sources of directives.values()) {
        for (const unsafe of ["'unsafe-eval'", "'unsafe-inline'", '*']) {
          assert.ok(!sources.includes(unsafe), `${unsafe} is allowed`);
        }
      }
    });
  }
});
