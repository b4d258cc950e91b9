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
  test('other origins never load in the main window: links and pop-ups go to the opener', async () => {
    let opened;
    await withShell({ prepare: (session) => (opened = installRecordingOpener(session, ['http'])) }, async (driver) => {
      const main = await driver.command('GET', '/window');
      await driver.run(`location.href = ${JSON.stringify(site.url('/navigated'))}; return null;`);
      value(
        await driver.run(`
          const a = document.createElement('a');
          a.href = ${JSON.stringify(site.url('/blank-target'))};
          a.target = '_blank';
          document.body.append(a);
          a.click();
          window.open(${JSON.stringify(site.url('/window-open'))});
          return null;`),
      );
      await waitFor(() => opened().length === 3, 'the three addresses at the opener');
      assert.deepEqual(opened().sort(), [site.url('/blank-target'), site.url('/navigated'), site.url('/window-open')]);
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

describe('the bank-link window', () => {
  test('closing while a replacement waits for the old window builds no window', async () => {
    await withShell({}, async (driver) => {
      const main = await driver.command('GET', '/window');
      assert.equal(value(await driver.invoke('open_link_window', { url: site.url('/first') })), null);
      const outcome = value(
        await driver.run(`
          const waiting = window.__FENMOR__.invoke('open_link_window', { url: ${JSON.stringify(site.url('/second'))} })
            .then(() => 'opened', (e) => e);
          await window.__FENMOR__.invoke('close_link_window');
          return await waiting;`),
      );
      assert.equal(outcome, 'the bank-link window was closed');
      await waitFor(async () => (await driver.command('GET', '/window/handles')).length === 1, 'the old window to go');
      assert.deepEqual(await driver.command('GET', '/window/handles'), [main]);
      assert.ok(!site.requested.includes('/second'));
    });
  });
});
