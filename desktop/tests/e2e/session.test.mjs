import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DEMO_PASSWORD, Session, iconPixel, mainWindowId, sharedDisplayAndService, storedToken, waitFor, x, value } from './harness.mjs';

const shared = sharedDisplayAndService();

function pressKeys(session, keys) {
  x(session, 'xdotool', ['windowfocus', '--sync', mainWindowId(session)]);
  x(session, 'xdotool', ['key', '--clearmodifiers', keys]);
}

test('sign in, quit, start again still signed in; menu actions act only in the frame; sign out clears the keyring', async () => {
  const session = await Session.start({ display: shared.display.display, env: { FENMOR_TEST_API_ORIGIN: shared.service.url } });
  try {
    let driver = await session.startDriver();
    await driver.open();
    await waitFor(async () => (await driver.path()) === '/login', 'the sign-in page');

    // On the sign-in page the native menu's navigation does nothing.
    pressKeys(session, 'ctrl+comma');
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(await driver.path(), '/login');

    await driver.type('input[type="email"]', 'demo@fenmor.local');
    await driver.type('input[type="password"]', DEMO_PASSWORD);
    await driver.click('button[type="submit"]');
    await waitFor(async () => (await driver.path()) === '/' && (await driver.run("return !!document.querySelector('nav');")).value, 'the frame');
    const token = storedToken(session);
    assert.ok(token && token.length > 20, 'the session token is in the keyring');

    // In the frame the menu's navigation works.
    pressKeys(session, 'ctrl+2');
    await waitFor(async () => (await driver.path()) === '/accounts', 'the accounts route');

    // Ctrl+Shift+T toggles the theme; the window icon follows.
    const iconColour = { dark: '#121419', light: '#E4E6EA' };
    for (let i = 0; i < 2; i++) {
      const before = value(await driver.run('return document.documentElement.dataset.theme;'));
      const next = before === 'dark' ? 'light' : 'dark';
      pressKeys(session, 'ctrl+shift+t');
      await waitFor(async () => value(await driver.run('return document.documentElement.dataset.theme;')) === next, `the ${next} theme`);
      await waitFor(() => iconPixel(session, 128, 20) === iconColour[next], `the ${next} icon`);
      assert.equal(value(await driver.run("return localStorage.getItem('fenmor-theme');")), next);
    }
    await driver.close();

    // A new start reads the token from the keyring: still signed in.
    driver = await session.startDriver();
    await driver.open();
    await waitFor(async () => (await driver.run("return !!document.querySelector('nav');")).value, 'the frame after a restart');
    assert.notEqual(await driver.path(), '/login');
    assert.equal(storedToken(session), token);

    // Signing out clears the keyring entry.
    await driver.click('button[aria-label="Account menu"]');
    await waitFor(async () => (await driver.run(`return [...document.querySelectorAll('[role="menuitem"], button')].some((b) => b.textContent.trim() === 'Sign out');`)).value, 'the account menu');
    value(await driver.run(`[...document.querySelectorAll('[role="menuitem"], button')].find((b) => b.textContent.trim() === 'Sign out').click();`));
    await waitFor(async () => (await driver.path()) === '/login', 'the sign-in page after signing out');
    await waitFor(() => storedToken(session) === null, 'the keyring entry to go');
    await driver.close();
  } finally {
    await session.stop();
  }
});
