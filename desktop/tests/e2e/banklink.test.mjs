import assert from 'node:assert/strict';
import { test } from 'node:test';

import { installRecordingOpener, sharedDisplayAndService, signInShell, value, waitFor, withShellOn } from './harness.mjs';

// Linking a bank from the Accounts page through the real bank-link window and the local
// service's hosted page.

const shared = sharedDisplayAndService();

const xpathText = (text) => `//*[normalize-space(text())=${JSON.stringify(text)}]`;

async function clickXPath(driver, xpath) {
  const element = await driver.command('POST', '/element', { using: 'xpath', value: xpath });
  await driver.command('POST', `/element/${Object.values(element)[0]}/click`, {});
}

const pageHas = async (driver, text) =>
  value(await driver.run('return document.body.innerText.includes(a[0]);', text));

// Signs the demo owner in, opens the Accounts page and records the bank-link events.
async function openAccounts(driver) {
  await signInShell(driver, shared.service.url);
  await driver.command('POST', '/url', { url: 'fenmor-app://localhost/accounts' });
  await waitFor(() => pageHas(driver, 'First Platypus Bank'), 'the demo institutions', 20000);
  value(
    await driver.run(`
      window.linkEvents = [];
      for (const name of ['plaid-link-complete', 'plaid-link-closed']) {
        await window.__FENMOR__.listen(name, (e) => window.linkEvents.push(e.event));
      }`),
  );
  return driver.command('GET', '/window');
}

async function connectWithPlaid(driver) {
  await clickXPath(driver, "//button[normalize-space()='Add account']");
  await clickXPath(driver, "//*[@role='menuitem'][contains(normalize-space(), 'Connect with Plaid')]");
  await waitFor(() => pageHas(driver, 'Plaid is open in a separate window.'), 'the waiting banner');
}

async function switchToLinkWindow(driver, main) {
  let handle;
  await waitFor(async () => {
    handle = (await driver.command('GET', '/window/handles')).find((h) => h !== main);
    return handle !== undefined;
  }, 'the bank-link window');
  await driver.command('POST', '/window', { handle });
  await waitFor(async () => value(await driver.run('return !!document.querySelector("button[value=connect]");')), 'the hosted page');
}

const linkWindowGone = (driver) => async () => (await driver.command('GET', '/window/handles')).length === 1;

test('a bank linked in the bank-link window appears on the Accounts page; closing by hand ends quietly', async () => {
  await withShellOn(shared.display, { env: { FENMOR_TEST_API_ORIGIN: shared.service.url } }, async (driver) => {
    const main = await openAccounts(driver);

    await connectWithPlaid(driver);
    await switchToLinkWindow(driver, main);
    await clickXPath(driver, "//label[normalize-space()='Summit Card Co.']");
    // Pressed from a timer so the script answers before the window goes: a WebDriver click
    // waits for the navigation it starts, and this one ends with the window closed.
    value(await driver.run("setTimeout(() => document.querySelector('button[value=connect]').click()); return null;"));
    await waitFor(linkWindowGone(driver), 'the bank-link window to close');
    await driver.command('POST', '/window', { handle: main });
    await waitFor(() => pageHas(driver, 'Bank linked'), 'the "Bank linked" toast', 15000);
    await waitFor(() => pageHas(driver, 'Summit Card Co.'), 'the new institution');
    assert.deepEqual(value(await driver.run('return window.linkEvents;')), ['plaid-link-complete', 'plaid-link-closed']);

    // Closed by hand before finishing: no toast, the banner goes and linking is possible again.
    await connectWithPlaid(driver);
    await switchToLinkWindow(driver, main);
    await driver.command('DELETE', '/window');
    await driver.command('POST', '/window', { handle: main });
    await waitFor(async () => !(await pageHas(driver, 'Plaid is open in a separate window.')), 'the banner to go');
    assert.equal(await pageHas(driver, 'Bank link failed'), false);
    await connectWithPlaid(driver);
  });
});

test('"Open in browser instead", then the browser hands back through a second start of the program', async () => {
  let opened;
  await withShellOn(
    shared.display,
    {
      env: { FENMOR_TEST_API_ORIGIN: shared.service.url },
      prepare: (session) => (opened = installRecordingOpener(session, ['http'])),
    },
    async (driver, session) => {
      const main = await openAccounts(driver);
      await connectWithPlaid(driver);
      await switchToLinkWindow(driver, main);
      await driver.command('POST', '/window', { handle: main });
      await clickXPath(driver, xpathText('Open in browser instead'));
      await waitFor(linkWindowGone(driver), 'the bank-link window to close');
      await waitFor(() => opened().length === 1, 'the browser to be asked');
      const [hosted] = opened();
      assert.match(hosted, /^http:\/\/127\.0\.0\.1:\d+\/link\//);
      assert.equal(await pageHas(driver, 'Plaid is open in a separate window.'), true, 'the banner stays');

      // The user finishes in the browser...
      const answer = await fetch(hosted, {
        method: 'POST',
        headers: { 'content-type': 'application/x-www-form-urlencoded' },
        body: 'institution=ridgeline&account=ridgeline%3A0&action=connect',
        redirect: 'manual',
      });
      assert.equal(answer.status, 303);
      // ...whose completion page opens the program's address, which reaches the running copy.
      const second = session.spawnShell(['fenmor://plaid/complete']);
      assert.equal((await second.exited).code, 0, second.output);
      await waitFor(() => pageHas(driver, 'Bank linked'), 'the "Bank linked" toast', 15000);
      await waitFor(() => pageHas(driver, 'Ridgeline Bank'), 'the new institution');
    },
  );
});
