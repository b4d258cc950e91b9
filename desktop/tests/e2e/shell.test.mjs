import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { SHELL_BINARY, Session, pixel, startDisplay, storedToken, value, waitFor, withShellOn } from './harness.mjs';

let display;
before(async () => {
  display = await startDisplay();
});
after(() => display.stop());

const withShell = (options, body) => withShellOn(display, options, body);

describe('the shell', () => {
  test('serves the client from its table, with client routes falling back to the entry document', async () => {
    await withShell({}, async (driver, session) => {
      assert.equal(value(await driver.run('return location.origin + location.pathname;')), 'fenmor-app://localhost/');
      assert.equal(value(await driver.run('return document.title;')), 'Fenmor');
      assert.deepEqual(await driver.command('GET', '/window/rect').then(({ width, height }) => [width, height]), [1280, 800]);

      // A reload on a client route loads the client, which renders that route.
      await driver.run("history.pushState({}, '', '/verify'); location.reload();");
      await waitFor(async () => (await driver.text('#root'))?.value?.includes('Email verified'), 'the /verify screen after reload');

      // Paths outside the table get the entry document, never a file from disk.
      const answers = value(
        await driver.run(`
          const paths = ['/../../../../etc/passwd', '/%2e%2e/%2e%2e/%2e%2e/etc/passwd', '/assets/..%2f..%2f..%2fetc%2fpasswd',
                         '/index.html%00.js', '/' + 'a'.repeat(20000)];
          const out = [];
          for (const p of paths) {
            const r = await fetch('fenmor-app://localhost' + p);
            const text = await r.text();
            out.push([r.status, text.includes('<div id="root">'), text.includes('root:x:0')]);
          }
          const icon = await fetch('/favicon.svg');
          out.push([icon.status, icon.headers.get('content-type')]);
          return out;`),
      );
      assert.deepEqual(answers.slice(0, 5), Array(5).fill([200, true, false]));
      assert.deepEqual(answers[5], [200, 'image/svg+xml']);

      // The "fenmor" scheme is registered for the current user.
      const entry = readFileSync(join(session.env.XDG_DATA_HOME, 'applications/io.fenmor.desktop.desktop'), 'utf8');
      assert.match(entry, /^MimeType=x-scheme-handler\/fenmor;$/m);
      assert.match(entry, /^Exec=".*fenmor" %u$/m);
      const defaults = readFileSync(join(session.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8');
      assert.match(defaults, /x-scheme-handler\/fenmor=io\.fenmor\.desktop\.desktop/);
    });
  });

  test('a start puts back a registration that an older copy or another program changed', async () => {
    const entryPath = (session) => join(session.env.XDG_DATA_HOME, 'applications/io.fenmor.desktop.desktop');
    const defaultsPath = (session) => join(session.env.XDG_CONFIG_HOME, 'mimeapps.list');
    const prepare = (session) => {
      mkdirSync(join(session.env.XDG_DATA_HOME, 'applications'), { recursive: true });
      writeFileSync(
        entryPath(session),
        '[Desktop Entry]\nType=Application\nName=Fenmor\nExec=/moved/away/fenmor %u\nMimeType=x-scheme-handler/fenmor;\n',
      );
      mkdirSync(session.env.XDG_CONFIG_HOME, { recursive: true });
      writeFileSync(defaultsPath(session), '[Default Applications]\nx-scheme-handler/fenmor=other-program.desktop\n');
    };
    await withShell({ prepare }, async (_driver, session) => {
      const entry = readFileSync(entryPath(session), 'utf8');
      assert.doesNotMatch(entry, /moved\/away/);
      assert.match(entry, /^Exec=".*fenmor" %u$/m);
      assert.match(readFileSync(defaultsPath(session), 'utf8'), /x-scheme-handler\/fenmor=io\.fenmor\.desktop\.desktop/);
    });
  });

  test('window controls: resized events, minimum size, notification permission', async () => {
    await withShell({}, async (driver) => {
      value(
        await driver.run(`
          window.sizes = [];
          await window.__FENMOR__.listen('window.resized', () => window.sizes.push([innerWidth, innerHeight]));`),
      );
      await driver.command('POST', '/window/rect', { width: 1000, height: 700 });
      await waitFor(async () => value(await driver.run('return window.sizes.length;')) > 0, 'a resized event');
      await driver.command('POST', '/window/rect', { width: 500, height: 300 });
      const rect = await driver.command('GET', '/window/rect');
      assert.deepEqual([rect.width, rect.height], [900, 600]);
      assert.equal(value(await driver.invoke('window.is_maximized')), false);
      assert.equal(value(await driver.invoke('notification.is_permission_granted')), true);
      assert.equal(value(await driver.run('return Notification.permission;')), 'granted');
    });
  });

  test('paints the main window on the background of the system theme', async () => {
    for (const [theme, env, colour] of [
      ['dark', { GTK_THEME: 'Adwaita:dark' }, '#0B0D12'],
      ['light', { GTK_THEME: 'Adwaita' }, '#F4F5F7'],
    ]) {
      await withShell({ env }, async (driver) => {
        // With the client's content hidden, what shows is the document's own background, which the
        // page takes from the system theme the shell reports before its first paint. (A document
        // with nothing at all to draw is painted white by the web engine, whatever the view's own
        // background, so the root element itself stays.)
        const hide = `if (document.readyState !== 'complete' || !document.documentElement.hasAttribute('data-theme')) return false;
          document.getElementById('root').style.setProperty('display', 'none', 'important');
          return true;`;
        await waitFor(async () => value(await driver.run(hide)) === true, 'the app page loaded');
        // The next frame may still be on its way: look again until it settles.
        let seen;
        await waitFor(async () => (seen = pixel(await driver.command('GET', '/screenshot'), 20, 20)) === colour, `${theme} background`, 30000).catch(() => {});
        assert.equal(seen, colour, `${theme} theme`);
      });
    }
  });

  test('keeps the session token in the Secret Service across a restart', async () => {
    const session = await Session.start({ display: display.display });
    const token = 'eyJhbGciOiJIUzI1NiJ9.' + 'x9_-é'.repeat(120) + '.sig';
    const lookup = () => storedToken(session);
    try {
      let driver = await session.startDriver();
      await driver.open();
      assert.equal(value(await driver.invoke('read_session_token')), null);
      assert.equal(value(await driver.invoke('write_session_token', { token: 'first' })), null);
      assert.equal(value(await driver.invoke('write_session_token', { token })), null);
      assert.equal(value(await driver.invoke('read_session_token')), token);
      assert.deepEqual(await driver.invoke('write_session_token', {}), {
        error: 'command write_session_token missing required key token',
      });
      await driver.close();

      // The credential is the real store's, one item, byte for byte.
      assert.equal(lookup(), token);
      // secret-tool prints the attributes on standard error.
      const items = spawnSync('secret-tool', ['search', '--all', 'service', 'io.fenmor.desktop'], {
        env: session.env,
        encoding: 'utf8',
      });
      assert.equal(items.stderr.match(/^attribute\.account = session$/gm)?.length, 1, items.stderr);

      driver = await session.startDriver();
      await driver.open();
      assert.equal(value(await driver.invoke('read_session_token')), token);
      // Deleted from outside the program: the next read is null.
      execFileSync('secret-tool', ['clear', 'service', 'io.fenmor.desktop', 'account', 'session'], { env: session.env });
      assert.equal(value(await driver.invoke('read_session_token')), null);
      assert.equal(value(await driver.invoke('write_session_token', { token })), null);
      assert.equal(value(await driver.invoke('clear_session_token')), null);
      assert.equal(value(await driver.invoke('clear_session_token')), null);
      assert.equal(value(await driver.invoke('read_session_token')), null);
      assert.equal(lookup(), null);
      await driver.close();
    } finally {
      await session.stop();
    }
  });

  test('rejects the token commands when no Secret Service is reachable', async () => {
    await withShell({ secretService: false }, async (driver, session) => {
      for (const [cmd, args] of [
        ['read_session_token', {}],
        ['write_session_token', { token: 't' }],
        ['clear_session_token', {}],
      ]) {
        const reply = await driver.invoke(cmd, args);
        assert.equal(typeof reply.error, 'string', `${cmd} should reject`);
        assert.ok(reply.error.length > 0);
      }
      // Nothing was written anywhere instead.
      const written = execFileSync('find', [session.root, '-name', '*keyring*'], { encoding: 'utf8' });
      assert.equal(written.trim(), '');
    });
  });

  test('a second start hands its deep link to the running copy and exits', async () => {
    await withShell({}, async (driver, session) => {
      value(
        await driver.run(`
          window.received = [];
          await window.__FENMOR__.listen('deep-link.new-url', (e) => window.received.push(e.payload));`),
      );
      assert.equal(value(await driver.invoke('deep_link.get_current')), null);
      const second = session.spawnShell(['fenmor://plaid/complete']);
      const { code } = await Promise.race([
        second.exited,
        new Promise((_, fail) => setTimeout(() => fail(new Error('the second copy did not exit')), 10000)),
      ]);
      assert.equal(code, 0, second.output);
      await waitFor(async () => value(await driver.run('return window.received.length;')) === 1, 'the deep-link event');
      assert.deepEqual(value(await driver.run('return window.received;')), [['fenmor://plaid/complete']]);
      assert.deepEqual(value(await driver.invoke('deep_link.get_current')), ['fenmor://plaid/complete']);
      // The first copy is still the one answering.
      assert.equal(value(await driver.invoke('read_session_token')), null);
    });
  });

  test('a malformed deep link is not handed on and leaves the running copy alive', async () => {
    await withShell({}, async (driver, session) => {
      value(
        await driver.run(`
          window.received = [];
          await window.__FENMOR__.listen('deep-link.new-url', (e) => window.received.push(e.payload));`),
      );
      // Raw bytes (not UTF-8) and a control character cannot come through Node's argument strings,
      // so a shell builds the arguments.
      for (const bytes of ['fenmor://x\\377', 'fenmor://plaid/complete\\001']) {
        const second = spawn('/bin/sh', ['-c', `exec "$0" "$(printf '${bytes}')"`, SHELL_BINARY], {
          env: session.env,
          stdio: ['ignore', 'pipe', 'pipe'],
        });
        let output = '';
        second.stdout.on('data', (d) => (output += d));
        second.stderr.on('data', (d) => (output += d));
        const code = await new Promise((done, fail) => {
          second.on('exit', (exitCode) => done(exitCode));
          setTimeout(() => fail(new Error(`the second copy did not exit: ${output}`)), 10000);
        });
        // The running copy took the command line; there was just no deep link in it.
        assert.equal(code, 0, output);
      }
      // A well-formed link after them still arrives, so the running copy is alive and listening.
      const third = session.spawnShell(['fenmor://plaid/complete']);
      assert.equal((await third.exited).code, 0, third.output);
      await waitFor(async () => value(await driver.run('return window.received.length;')) > 0, 'the deep-link event');
      assert.deepEqual(value(await driver.run('return window.received;')), [['fenmor://plaid/complete']]);
    });
  });

  test('a deep link given at start is the current URL list', async () => {
    await withShell({ args: ['fenmor://plaid/complete'] }, async (driver) => {
      assert.deepEqual(value(await driver.invoke('deep_link.get_current')), ['fenmor://plaid/complete']);
    });
  });

  test('a page in any other window reaches no command', async () => {
    await withShell({}, async (driver) => {
      const main = await driver.command('GET', '/window');
      const { handle } = await driver.command('POST', '/window/new', { type: 'window' });
      await driver.command('POST', '/window', { handle });
      await driver.command('POST', '/url', { url: 'fenmor-app://localhost/' });
      const probe = value(
        await driver.run(`
          const handlers = window.webkit && window.webkit.messageHandlers;
          let posted = 'not tried';
          try {
            await handlers.fenmor.postMessage({ cmd: 'read_session_token', args: {} });
            posted = 'answered';
          } catch (e) {
            posted = 'refused';
          }
          return [typeof window.__FENMOR__, posted];`),
      );
      assert.deepEqual(probe, ['undefined', 'refused']);
      // The main window's bridge still answers.
      await driver.command('POST', '/window', { handle: main });
      assert.equal(value(await driver.invoke('read_session_token')), null);
    });
  });
});

test('a start-up error stops the program with a fatal message', async () => {
  const session = await Session.start({ display: display.display, secretService: false });
  try {
    // The scheme cannot be registered when the data folder is a file.
    const blocked = join(session.root, 'not-a-folder');
    writeFileSync(blocked, '');
    session.env.XDG_DATA_HOME = blocked;
    const shell = session.spawnShell();
    const { code } = await shell.exited;
    assert.equal(code, 1);
    assert.match(shell.output, /^fenmor: fatal error: cannot create .*not-a-folder\/applications$/m);
  } finally {
    await session.stop();
  }
});

test('the release binary has no automation support', () => {
  const release = new URL('../../build/fenmor', import.meta.url).pathname;
  const strings = execFileSync('strings', [release], { encoding: 'utf8', maxBuffer: 1 << 28 });
  assert.ok(strings.includes('window.__FENMOR__'), 'expected to read the release binary');
  assert.ok(!strings.includes('automation-started'));
  assert.ok(!strings.includes('--automation'));
});
