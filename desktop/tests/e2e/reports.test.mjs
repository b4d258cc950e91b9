import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { DEMO_PASSWORD, startDisplay, startService, value, waitFor, withShellOn } from './harness.mjs';

let display;
let service;
before(async () => {
  display = await startDisplay();
  service = await startService();
});
after(async () => {
  await service.stop();
  display.stop();
});

test('the report preview draws the PDF pages inside the shell', async () => {
  await withShellOn(display, { env: { FENMOR_TEST_API_ORIGIN: service.url } }, async (driver) => {
    const response = await fetch(`${service.url}/api/auth/sign-in/email`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ email: 'demo@fenmor.local', password: DEMO_PASSWORD }),
    });
    const token = response.headers.get('set-auth-token');
    assert.ok(token, `sign-in answered ${response.status}`);
    value(await driver.invoke('write_session_token', { token }));
    await driver.command('POST', '/url', { url: 'fenmor-app://localhost/reports' });

    // WebKitGTK's own PDF viewer leaves the page's frame empty: the pages are drawn with PDF.js,
    // whose worker loads from the app's own files.
    await waitFor(
      async () => value(await driver.run("return document.querySelector('.report-pages[data-drawn]') !== null;")),
      'the report pages to be drawn',
      60000,
    );
    const drawn = value(
      await driver.run(`
        const canvases = [...document.querySelectorAll('canvas.report-page')];
        const first = canvases[0];
        const { data } = first.getContext('2d').getImageData(0, 0, first.width, first.height);
        const colours = new Set();
        for (let i = 0; i < data.length && colours.size < 50; i += 4 * 7) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return { pages: canvases.length, colours: colours.size, width: first.width, label: first.getAttribute('aria-label'), frames: document.querySelectorAll('iframe').length };`),
    );
    assert.ok(drawn.pages >= 1, 'no page drawn');
    assert.match(drawn.label, /^Page 1 of \d+$/);
    assert.ok(drawn.width > 200, `a page only ${drawn.width} px wide`);
    // Not a blank frame: text, bars and the title band leave many colours.
    assert.ok(drawn.colours > 2, `the page has ${drawn.colours} colour(s)`);
    assert.equal(drawn.frames, 0);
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
