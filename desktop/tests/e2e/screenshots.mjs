// Screenshots of client pages in the real shell (test build) under Xvfb, signed in as the demo
// owner, in the light and the dark theme: for looking at a page as a user would.
//
//   node desktop/tests/e2e/screenshots.mjs OUT_DIR /budgets /accounts ...
//
// Needs `make shell-test` first (desktop/build-test/fenmor). Each page is shot once it has
// settled (no text change for a second); files are OUT_DIR/<page>-<light|dark>.png.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { signInShell, startDisplay, startService, value, waitFor, withShellOn } from './harness.mjs';

const [outDir, ...paths] = process.argv.slice(2);
if (!outDir || paths.length === 0) {
  console.error('usage: node desktop/tests/e2e/screenshots.mjs OUT_DIR /path [/path ...]');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const display = await startDisplay();
const service = await startService();
try {
  for (const theme of ['light', 'dark']) {
    const env = { FENMOR_TEST_API_ORIGIN: service.url, GTK_THEME: theme === 'dark' ? 'Adwaita:dark' : 'Adwaita' };
    await withShellOn(display, { env }, async (driver) => {
      await signInShell(driver, service.url);
      for (const path of paths) {
        await driver.command('POST', '/url', { url: `fenmor-app://localhost${path}` });
        let last = '';
        let since = Date.now();
        await waitFor(
          async () => {
            const text = value(await driver.run('return document.body.innerText;'));
            if (text !== last) {
              last = text;
              since = Date.now();
            }
            return Date.now() - since > 1000;
          },
          `${path} to settle`,
          30000,
        );
        const name = path.replace(/^\//, '').replace(/[^a-z0-9]+/gi, '-') || 'home';
        const file = join(outDir, `${name}-${theme}.png`);
        writeFileSync(file, Buffer.from(await driver.command('GET', '/screenshot'), 'base64'));
        console.log(file);
      }
    });
  }
} finally {
  await service.stop();
  display.stop();
}
