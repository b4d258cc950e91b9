import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { startDisplay, value, waitFor, withShellOn, x } from './harness.mjs';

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

// Stands in for the hosted bank-link page: plain pages, a redirect to the completion path, and a
// record of every path requested.
function startSite() {
  const requested = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://site').pathname;
    requested.push(path);
    if (path === '/finish') {
      response.writeHead(302, { location: '/plaid/complete?public_token=abc' });
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end(`<!doctype html><title>${path}</title><p id="path">${path}</p>`);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}`;
      resolve({
        url: (path) => `${base}${path}`,
        requested,
        stop: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Records the bank-link events the main page receives.
async function recordLinkEvents(driver) {
  value(
    await driver.run(`
      window.linkEvents = [];
      for (const name of ['plaid-link-complete', 'plaid-link-closed']) {
        await window.__FENMOR__.listen(name, (e) => window.linkEvents.push([e.event, e.payload]));
      }`),
  );
  return async () => value(await driver.run('return window.linkEvents;'));
}

// The X window of the bank-link window, or null.
function linkWindowId(session) {
  try {
    return x(session, 'xdotool', ['search', '--onlyvisible', '--name', '^Connect a bank$']).split('\n')[0] || null;
  } catch {
    return null;
  }
}

// Waits for the bank-link window's handle and switches the driver to it.
async function switchToLinkWindow(driver, main) {
  let handle;
  await waitFor(async () => {
    const handles = await driver.command('GET', '/window/handles');
    handle = handles.find((h) => h !== main);
    return handle !== undefined;
  }, 'the bank-link window handle');
  await driver.command('POST', '/window', { handle });
  return handle;
}

describe('the bank-link window', () => {
  test('a redirect to the completion path reports, closes the window and is never loaded', async () => {
    await withShell({}, async (driver, session) => {
      const events = await recordLinkEvents(driver);
      assert.equal(value(await driver.invoke('open_link_window', { url: site.url('/start') })), null);
      await waitFor(() => linkWindowId(session) !== null, 'the bank-link window');
      const geometry = x(session, 'xdotool', ['getwindowgeometry', linkWindowId(session)]);
      assert.match(geometry, /Geometry: 460x720/);
      await waitFor(() => site.requested.includes('/start'), 'the first page');

      // The hosted page moves on inside the window, then finishes with a redirect.
      assert.equal(value(await driver.invoke('open_link_window', { url: site.url('/finish') })), null);
      await waitFor(async () => (await events()).length === 3, 'complete and both closes');
      assert.deepEqual(await events(), [
        ['plaid-link-closed', null],
        ['plaid-link-complete', null],
        ['plaid-link-closed', null],
      ]);
      assert.ok(!site.requested.includes('/plaid/complete'), 'the completion address was loaded');
      await waitFor(() => linkWindowId(session) === null, 'the window to go');
      assert.equal(await driver.path(), '/', 'the main window stays where it was');
    });
  });

  test('near misses load like any page; closing by hand sends only closed; its page reaches no command', async () => {
    await withShell({}, async (driver, session) => {
      const events = await recordLinkEvents(driver);
      const main = await driver.command('GET', '/window');
      for (const path of ['/plaid/complete/', '/plaid/completed']) {
        assert.equal(value(await driver.invoke('open_link_window', { url: site.url(path) })), null);
        await waitFor(() => site.requested.includes(path), path);
      }
      await switchToLinkWindow(driver, main);
      await waitFor(async () => value(await driver.run("return document.getElementById('path')?.textContent;")) === '/plaid/completed', 'the page');
      const probe = value(
        await driver.run(`
          let posted = 'no handler';
          const handler = window.webkit?.messageHandlers?.fenmor;
          if (handler) {
            try { await handler.postMessage({ cmd: 'read_session_token', args: {} }); posted = 'answered'; }
            catch { posted = 'refused'; }
          }
          return [typeof window.__FENMOR__, posted];`),
      );
      assert.deepEqual(probe, ['undefined', 'no handler']);
      // A scheme address that is not the completion path is an ordinary navigation.
      await driver.run("location.href = 'fenmor://plaid/complete'; return null;").catch(() => undefined);

      // Closed from outside the page, as the window's close button does.
      await driver.command('DELETE', '/window');
      await driver.command('POST', '/window', { handle: main });
      await waitFor(async () => (await events()).length === 2, 'the closed events');
      assert.deepEqual(await events(), [
        ['plaid-link-closed', null],
        ['plaid-link-closed', null],
      ]);
      assert.equal(linkWindowId(session), null);
    });
  });

  test('an invalid address rejects with the parser text and opens nothing', async () => {
    await withShell({}, async (driver, session) => {
      for (const url of ['', 'not a url']) {
        assert.deepEqual(await driver.invoke('open_link_window', { url }), { error: 'relative URL without a base' });
      }
      assert.deepEqual(await driver.invoke('open_link_window', {}), { error: 'command open_link_window missing required key url' });
      assert.equal(value(await driver.invoke('close_link_window')), null);
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(linkWindowId(session), null);
    });
  });
});
