import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { Session, iconPixel, installRecordingOpener, mainWindowId, pixel, startDisplay, waitFor, x, value } from './harness.mjs';

let display;
before(async () => {
  display = await startDisplay();
});
after(() => display.stop());


test('a stored dark theme gives a dark page and the dark icon from boot', async () => {
  const session = await Session.start({ display: display.display, env: { GTK_THEME: 'Adwaita' } });
  try {
    let driver = await session.startDriver();
    await driver.open();
    value(await driver.run("localStorage.setItem('fenmor-theme', 'dark');"));
    await driver.close();

    driver = await session.startDriver();
    await driver.open();
    await waitFor(() => iconPixel(session, 128, 20) === '#121419', 'the dark icon');
    assert.equal(value(await driver.run('return document.documentElement.dataset.theme;')), 'dark');
    assert.equal(pixel(await driver.command('GET', '/screenshot'), 20, 780), '#0B0D12');
    await driver.close();
  } finally {
    await session.stop();
  }
});

describe('the native menu', () => {
  let session;
  let driver;
  let opened;
  before(async () => {
    session = await Session.start({ display: display.display });
    opened = installRecordingOpener(session);
    driver = await session.startDriver();
    await driver.open();
    value(
      await driver.run(`
        window.menuEvents = [];
        await window.__FENMOR__.listen('menu', (e) => window.menuEvents.push(e.payload));`),
    );
  });
  after(async () => {
    await driver.close();
    await session.stop();
  });

  const menuEvents = async () => value(await driver.run('return window.menuEvents.splice(0);'));

  test('shortcuts reach the page while the menu bar is hidden', async () => {
    const id = mainWindowId(session);
    x(session, 'xdotool', ['windowfocus', '--sync', id]);
    for (const [keys, payload] of [
      ['ctrl+3', { action: 'navigate', to: '/transactions' }],
      ['ctrl+1', { action: 'navigate', to: '/' }],
      ['ctrl+comma', { action: 'navigate', to: '/settings/household' }],
      ['ctrl+shift+t', { action: 'toggle-theme' }],
    ]) {
      x(session, 'xdotool', ['key', '--clearmodifiers', keys]);
      let events;
      await waitFor(async () => (events = await menuEvents()).length > 0, `the menu event of ${keys}`);
      assert.deepEqual(events, [payload], keys);
    }
  });

  test('Help items open the product site and the support address natively, with no menu event', async () => {
    for (const item of ['help', 'report']) {
      // The same action the menu item activates, reached over the session bus.
      x(session, 'gdbus', [
        'call', '--session', '--dest', 'io.fenmor.desktop', '--object-path', '/io/fenmor/desktop',
        '--method', 'org.gtk.Actions.Activate', 'menu', `[<'${item}'>]`, '{}',
      ]);
    }
    await waitFor(() => opened().length === 2, 'two opened addresses');
    assert.deepEqual(opened(), ['https://fenmor.app/', 'mailto:support@fenmor.app']);
    assert.deepEqual(await menuEvents(), []);
  });

  test('the window icon follows set_theme_icon', async () => {
    // Top middle of the rounded square: its background colour.
    assert.equal(value(await driver.invoke('set_theme_icon', { theme: 'dark' })), null);
    await waitFor(() => iconPixel(session, 128, 20) === '#121419', 'the dark icon');
    for (const theme of ['light', 'Dark', '']) {
      value(await driver.invoke('set_theme_icon', { theme: 'dark' }));
      await waitFor(() => iconPixel(session, 128, 20) === '#121419', 'the dark icon');
      value(await driver.invoke('set_theme_icon', { theme }));
      await waitFor(() => iconPixel(session, 128, 20) === '#E4E6EA', `the light icon for "${theme}"`);
    }
  });
});
