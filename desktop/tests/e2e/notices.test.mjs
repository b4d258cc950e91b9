import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';

import { startDisplay, startNotificationServer, value, waitFor, withShellOn } from './harness.mjs';

// Desktop notices: the app's own page in the main window shows them on the desktop's
// notification server; the bank-link window and a frame of another origin get no permission.

let display;
let site;
before(async () => {
  display = await startDisplay();
  site = await new Promise((resolve) => {
    const server = createServer((_, response) => {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end('<!doctype html><title>a bank</title>');
    });
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, stop: () => new Promise((done) => server.close(done)) }),
    );
  });
});
after(async () => {
  await site.stop();
  display.stop();
});

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Tries one notice, asking for the permission first unless the page holds it (as the client
// does), and answers what the page learnt: the permission it found, the answer to its request
// (if it asked), and whether the notice was shown or failed.
const TRY_NOTICE = `
  const before = Notification.permission;
  const asked = before === 'granted' ? null : await Notification.requestPermission();
  const outcome = await new Promise((done) => {
    const notice = new Notification(a[0], { body: a[1] });
    notice.onshow = () => done('shown');
    notice.onerror = () => done('error');
  });
  return [before, asked, outcome];`;

test("the app's page shows desktop notices; the bank-link window and a sandboxed frame are refused", async () => {
  let notices;
  await withShellOn(display, { prepare: (session) => (notices = startNotificationServer(session)) }, async (driver, session) => {
    await waitFor(() => session.busHasName('org.freedesktop.Notifications'), 'the notification server');
    const main = await driver.command('GET', '/window');

    // A frame of another (opaque) origin inside the app's page.
    value(
      await driver.run(`
        const element = document.createElement('iframe');
        element.id = 'sandboxed';
        element.setAttribute('sandbox', 'allow-scripts');
        element.src = URL.createObjectURL(new Blob(['<!doctype html><p>frame</p>'], { type: 'text/html' }));
        await new Promise((done) => { element.onload = done; document.body.append(element); });
        return null;`),
    );
    const frame = await driver.command('POST', '/element', { using: 'css selector', value: '#sandboxed' });
    await driver.command('POST', '/frame', { id: { [ELEMENT]: frame[ELEMENT] } });
    assert.equal(value(await driver.run('return origin;')), 'null');
    const fromFrame = value(await driver.run(TRY_NOTICE, 'From a frame', 'framed'));
    assert.deepEqual(fromFrame.slice(1), ['denied', 'error']);
    await driver.command('POST', '/frame/parent', {});

    // The bank-link window's site.
    value(await driver.invoke('open_link_window', { url: site.url }));
    let link;
    await waitFor(async () => {
      link = (await driver.command('GET', '/window/handles')).find((h) => h !== main);
      return link !== undefined;
    }, 'the bank-link window');
    await driver.command('POST', '/window', { handle: link });
    await waitFor(async () => value(await driver.run('return document.title;')) === 'a bank', 'the bank page');
    const fromBank = value(await driver.run(TRY_NOTICE, 'From the bank', 'banked'));
    assert.deepEqual(fromBank.slice(1), ['denied', 'error']);
    await driver.command('POST', '/window', { handle: main });
    value(await driver.invoke('close_link_window'));

    // The app's own page holds the permission from the start and its notice reaches the desktop.
    const fromApp = value(await driver.run(TRY_NOTICE, 'Budget passed', 'Groceries is over its limit'));
    assert.deepEqual(fromApp, ['granted', null, 'shown']);
    await waitFor(() => notices().includes('"Budget passed"'), 'the notice at the notification server');
    assert.match(notices(), /string "Budget passed"\s+string "Groceries is over its limit"/);
    // It is the application's own notification, named by its desktop entry, with a default action.
    assert.match(notices(), /string "desktop-entry"\s+variant\s+string "io\.fenmor\.desktop"/);
    assert.match(notices(), /string "default"/);
    assert.doesNotMatch(notices(), /From a frame|From the bank/);
  });
});
