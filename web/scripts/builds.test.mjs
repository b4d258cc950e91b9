// Checks of the built client: the desktop build (dist-desktop, what the shell embeds) holds no
// test double and no API origin override, while the test build (dist-e2e) does, which shows the
// markers searched for are the right ones; and both pages carry their Content-Security-Policy. Run after `npm run build` and `npm run build:e2e`:
//   node --test web/scripts/builds.test.mjs
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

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
  ]) {
    it(`${folder}: own scripts and styles, the theme script by hash, the service to connect to`, () => {
      const { directives, inlineScripts } = pagePolicy(folder);
      assert.deepEqual(directives.get('default-src'), ["'none'"]);
      const scripts = directives.get('script-src');
      assert.equal(scripts[0], "'self'");
      assert.equal(inlineScripts.length, 1, 'one inline script: the pre-paint theme script');
      const hash = createHash('sha256').update(inlineScripts[0]).digest('base64');
      assert.deepEqual(scripts.slice(1), [`'sha256-${hash}'`]);
      assert.deepEqual(directives.get('style-src'), ["'self'"]);
      assert.deepEqual(directives.get('img-src'), ["'self'", 'data:', 'blob:']);
      for (const origin of connect)
        assert.ok(directives.get('connect-src').includes(origin), origin);
      for (const sources of directives.values()) {
        for (const unsafe of ["'unsafe-eval'", "'unsafe-inline'", '*']) {
          assert.ok(!sources.includes(unsafe), `${unsafe} is allowed`);
        }
      }
    });
  }
});
