import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { installRecordingOpener, startDisplay, value, waitFor, withShellOn } from './harness.mjs';

let display;
let site;
before(async () => {
  display = await startDisplay();
  site = await startSite();
});
after(async () => {
  await site.stop();
  display.stop();
});

const withShell = (options, body) => withShellOn(display, options, body);

// Another origin on loopback: records every path requested.
function startSite() {
  const requested = [];
  const server = createServer((request, response) => {
    requested.push(new URL(request.url, 'http://site').pathname);
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end('<!doctype html><title>elsewhere</title>');
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}`;
      resolve({ url: (path) => `${base}${path}`, requested, stop: () => new Promise((done) => server.close(done)) });
    });
  });
}

describe('the bridge belongs to the app alone', () => {
  test('other origins never load in the main window: the address goes to the opener', async () => {
    let opened;
    await withShell({ prepare: (session) => (opened = installRecordingOpener(session, ['http'])) }, async (driver) => {
      const main = await driver.command('GET', '/window');
      await driver.run(`location.href = ${JSON.stringify(site.url('/navigated'))}; return null;`);
      await waitFor(() => opened().length === 1, 'the address at the opener');
      assert.deepEqual(opened(), [site.url('/navigated')]);
      assert.deepEqual(site.requested, [], 'another origin was loaded');
      assert.deepEqual(await driver.command('GET', '/window/handles'), [main]);
      assert.equal(value(await driver.run('return location.origin;')), 'fenmor-app://localhost');
      assert.equal(value(await driver.invoke('read_session_token')), null);
    });
  });

  test('a cross-origin frame in the app page never loads, under the page policy', async () => {
    await withShell({}, async (driver) => {
      const policy = value(
        await driver.run(`return document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content;`),
      );
      assert.match(policy, /script-src 'self' 'sha256-/);
      value(
        await driver.run(`
          const frame = document.createElement('iframe');
          frame.src = ${JSON.stringify(site.url('/framed'))};
          document.body.append(frame);
          await new Promise((done) => { frame.onload = done; frame.onerror = done; setTimeout(done, 2000); });
          return null;`),
      );
      assert.ok(!site.requested.includes('/framed'), 'the frame loaded another origin');
    });
  });
});
