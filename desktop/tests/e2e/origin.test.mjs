import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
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

// Every command name the shell registers (its own commands, the session-token ones and the
// built-in operations), read from the sources so that a new one is covered too.
const COMMANDS = ['../../src/lib/shell.cpp', '../../src/lib/session_token.cpp'].flatMap((file) => [
  ...readFileSync(new URL(file, import.meta.url), 'utf8').matchAll(/\b(?:add_sync|add|on_window)\("([a-z_.]+)"/g),
].map((match) => match[1]));

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Another origin on loopback: records every path requested.
function startSite() {
  const requested = [];
  const server = createServer((request, response) => {
    requested.push(new URL(request.url, 'http://site').pathname);
    response.writeHead(200, { 'content-type': 'text/html' });
    if (request.url === '/popups') {
      // A page with both kinds of pop-up, for a user's click.
      response.end(`<!doctype html><title>pop-ups</title><a id="new-tab" href="/from-link" target="_blank">new tab</a>
        <button id="open" type="button" onclick="window.open('/from-script')">open</button>`);
      return;
    }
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

  test('pop-ups from the app page open no window: web addresses go to the opener', async () => {
    let opened;
    await withShell({ prepare: (session) => (opened = installRecordingOpener(session, ['http'])) }, async (driver) => {
      const main = await driver.command('GET', '/window');
      // Pop-ups need a user's click: the page gets a link to a new tab and a button that opens
      // windows, and WebDriver clicks them as a user would.
      value(
        await driver.run(`
          const bar = document.createElement('div');
          bar.style = 'position: fixed; top: 0; left: 0; z-index: 100000; background: white';
          bar.innerHTML = '<a id="new-tab" target="_blank">new tab</a> <button id="open" type="button">open</button>';
          bar.querySelector('a').href = a[0];
          bar.querySelector('button').onclick = () => {
            window.open(a[1]);
            window.open('about:blank');
          };
          document.body.append(bar);
          return null;`,
          site.url('/blank-target'),
          site.url('/opened'),
        ),
      );
      await driver.click('#new-tab');
      await driver.click('#open');
      await waitFor(() => opened().length === 2, 'both addresses at the opener');
      assert.deepEqual(opened().sort(), [site.url('/blank-target'), site.url('/opened')]);
      assert.deepEqual(site.requested, [], 'another origin was loaded');
      assert.deepEqual(await driver.command('GET', '/window/handles'), [main]);
      assert.equal(value(await driver.invoke('read_session_token')), null);
    });
  });

  test('pop-ups from the bank-link window are refused and open nothing', async () => {
    let opened;
    await withShell({ prepare: (session) => (opened = installRecordingOpener(session, ['http'])) }, async (driver) => {
      const main = await driver.command('GET', '/window');
      value(await driver.invoke('open_link_window', { url: site.url('/popups') }));
      let link;
      await waitFor(async () => {
        link = (await driver.command('GET', '/window/handles')).find((h) => h !== main);
        return link !== undefined;
      }, 'the bank-link window');
      await driver.command('POST', '/window', { handle: link });
      await waitFor(async () => value(await driver.run('return document.title;')) === 'pop-ups', 'the page');
      await driver.click('#new-tab');
      await driver.click('#open');
      // The bank-link window's page still runs.
      assert.equal(value(await driver.run('return document.title;')), 'pop-ups');
      await driver.command('POST', '/window', { handle: main });
      // Both windows still answer, and no third one appeared.
      assert.equal(value(await driver.invoke('read_session_token')), null);
      assert.deepEqual((await driver.command('GET', '/window/handles')).sort(), [main, link].sort());
      assert.ok(!site.requested.includes('/from-script') && !site.requested.includes('/from-link'), 'a pop-up loaded');
      assert.deepEqual(opened(), []);
      value(await driver.invoke('close_link_window'));
    });
  });

  test('a sandboxed frame and a blob: frame in the app page get a refusal from every command', async () => {
    assert.ok(COMMANDS.includes('read_session_token') && COMMANDS.includes('window.close') && COMMANDS.includes('bridge.ready'));
    await withShell({}, async (driver) => {
      value(await driver.invoke('write_session_token', { token: 'live-session-token' }));
      value(
        await driver.run(`
          // The app's page policy lets frames show blob: addresses only; sandboxed, such a frame
          // has an opaque origin.
          const frame = (id, sandbox) => {
            const element = document.createElement('iframe');
            element.id = id;
            if (sandbox) element.setAttribute('sandbox', 'allow-scripts');
            element.src = URL.createObjectURL(new Blob(['<!doctype html><p>' + id + '</p>'], { type: 'text/html' }));
            return element;
          };
          const frames = [frame('sandboxed', true), frame('blob', false)];
          const loaded = Promise.all(frames.map((element) => new Promise((done) => (element.onload = done))));
          document.body.append(...frames);
          await loaded;
          return null;`),
      );
      for (const [id, origin] of [['sandboxed', 'null'], ['blob', 'fenmor-app://localhost']]) {
        const frame = await driver.command('POST', '/element', { using: 'css selector', value: `#${id}` });
        await driver.command('POST', '/frame', { id: { [ELEMENT]: frame[ELEMENT] } });
        assert.equal(value(await driver.run('return location.protocol + origin;')), `blob:${origin}`);
        // The frame posts to the channel it can see, each command with empty arguments, one at
        // a time; a key it might guess is no better.
        const replies = value(
          await driver.run(
            `const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fenmor;
            if (!channel) return 'no channel';
            const replies = {};
            for (const cmd of a[0]) {
              for (const key of [undefined, '', '0'.repeat(64)]) {
                const reply = await channel.postMessage({ cmd, args: {}, key }).catch((e) => ({ thrown: String(e) }));
                replies[cmd + ' ' + String(key)] = reply;
              }
            }
            return replies;`,
            COMMANDS,
          ),
        );
        const refusal = { ok: false, error: 'this page has no access to the shell' };
        assert.notEqual(replies, 'no channel', `the ${id} frame has no channel to try`);
        assert.equal(Object.keys(replies).length, COMMANDS.length * 3);
        for (const [call, reply] of Object.entries(replies)) assert.deepEqual(reply, refusal, `${id} frame: ${call}`);
        await driver.command('POST', '/frame/parent', {});
      }
      // The app's own top frame still has the shell, and the token is untouched.
      assert.equal(value(await driver.invoke('read_session_token')), 'live-session-token');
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
