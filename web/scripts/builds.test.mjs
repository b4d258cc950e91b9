// Checks of the built client: the desktop build (dist-desktop, what the shell embeds) holds no
// test double and no API origin override, while the test build (dist-e2e) does, which shows the
// markers searched for are the right ones. Run after `npm run build` and `npm run build:e2e`:
//   node --test web/scripts/builds.test.mjs
import assert from 'node:assert/strict';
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
