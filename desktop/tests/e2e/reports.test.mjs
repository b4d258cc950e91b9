import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { sharedDisplayAndService, signInShell, value, waitFor, withShellOn } from './harness.mjs';

// How many colours a region of a PNG screenshot (base64) holds.
function colourCount(pngBase64, { x, y, width, height }) {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-shot-'));
  try {
    const file = join(dir, 'shot.png');
    writeFileSync(file, Buffer.from(pngBase64, 'base64'));
    return Number(execFileSync('convert', [file, '-crop', `${width}x${height}+${x}+${y}`, '-format', '%k', 'info:'], { encoding: 'utf8' }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const shared = sharedDisplayAndService();

test("the report preview shows the PDF in the web view's own viewer inside the shell", async () => {
  await withShellOn(shared.display, { env: { FENMOR_TEST_API_ORIGIN: shared.service.url } }, async (driver) => {
    await signInShell(driver, shared.service.url);
    await driver.command('POST', '/url', { url: 'fenmor-app://localhost/reports' });

    // WebKitGTK's own PDF viewer shows the report in the page's frame.
    const frame = "iframe.report-frame[src^='blob:fenmor-app://localhost/']";
    await waitFor(
      async () => value(await driver.run('return document.querySelector(a[0]) !== null;', frame)),
      'the report frame',
      60000,
    );
    assert.equal(value(await driver.run("return document.querySelectorAll('canvas.report-page').length;")), 0);
    const box = value(
      await driver.run(`
        const { x, y, width, height } = document.querySelector(a[0]).getBoundingClientRect();
        return { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) };`, frame),
    );
    assert.ok(box.width > 300 && box.height > 300, `the frame is only ${box.width}x${box.height}`);
    // The viewer has drawn the first page across the frame: its title band, text and bars leave
    // many colours in the frame's lower half (an empty or collapsed viewer leaves one).
    await waitFor(
      async () => {
        const shot = await driver.command('GET', '/screenshot');
        const half = Math.floor(box.height / 2);
        return colourCount(shot, { x: box.x, y: box.y + half, width: box.width, height: box.height - half }) > 3;
      },
      'the viewer to draw the report',
      60000,
    );
    // The download link offers the same object address under the report's file name.
    const link = value(
      await driver.run(`
        const link = [...document.querySelectorAll('a[download]')].find((a) => a.textContent.includes('Download PDF'));
        return { name: link.download, href: link.href };`),
    );
    assert.match(link.name, /^fenmor-[a-z]+-\d{4}\.pdf$/);
    assert.match(link.href, /^blob:fenmor-app:\/\/localhost\//);
  });
});
