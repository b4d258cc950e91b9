import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';

import { SHELL_BINARY, Session, freePort, sharedDisplayAndService, signInShell, value, waitFor } from './harness.mjs';

const shared = sharedDisplayAndService();

const BUILD = dirname(SHELL_BINARY);
// The same program one version on, and the key the test build trusts (made when it was configured).
const NEXT_BINARY = resolve(BUILD, 'fenmor_next');
const TEST_KEY = resolve(BUILD, 'update-test-key.sec');
const PLATFORM = 'linux-x86_64';

// Signs `bytes` with the test build's key, as a release is signed with minisign.
function sign(bytes) {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-package-'));
  try {
    const file = join(dir, 'package');
    writeFileSync(file, bytes);
    execFileSync('minisign', ['-S', '-s', TEST_KEY, '-m', file, '-x', `${file}.minisig`, '-t', 'fenmor update'], { stdio: 'ignore' });
    return readFileSync(`${file}.minisig`, 'utf8');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The download host: /latest.json and the packages, with every request it was asked kept. The
// manifest's answer can be held back until the test lets it go.
async function startUpdateHost() {
  const port = await freePort();
  const host = {
    base: `http://127.0.0.1:${port}`,
    requests: [],
    packages: new Map(),
    manifest: null,
    held: null,
  };
  host.hold = () => {
    let release;
    host.held = new Promise((done) => (release = done));
    return () => {
      host.held = null;
      release();
    };
  };
  host.offer = (version, bytes, signature) => {
    const path = `/fenmor-${version}-${host.packages.size}`;
    host.packages.set(path, bytes);
    host.manifest = JSON.stringify({ version, pub_date: '2026-12-01T10:00:00Z', platforms: { [PLATFORM]: { url: `${host.base}${path}`, signature } } });
  };
  host.asked = (path) => host.requests.filter((r) => r.path === path);
  const server = createServer(async (request, response) => {
    host.requests.push({ path: request.url, agent: request.headers['user-agent'] });
    if (request.url === '/latest.json') {
      if (host.held) await host.held;
      if (!host.manifest) return response.writeHead(204).end();
      return response.writeHead(200, { 'content-type': 'application/json' }).end(host.manifest);
    }
    const bytes = host.packages.get(request.url);
    if (!bytes) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': 'application/octet-stream' }).end(bytes);
  });
  await new Promise((done) => server.listen(port, '127.0.0.1', done));
  host.stop = () =>
    new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    });
  return host;
}

// A session whose shell is a copy of the test build in a folder of its own, checking `host`.
async function startCopy(host, { output = false } = {}) {
  const session = await Session.start({
    display: shared.display.display,
    env: { FENMOR_TEST_API_ORIGIN: shared.service.url, FENMOR_TEST_UPDATE_ENDPOINT: `${host.base}/latest.json` },
  });
  const program = join(session.root, 'app', 'fenmor');
  mkdirSync(dirname(program));
  copyFileSync(SHELL_BINARY, program);
  const driver = await session.startDriver({ output });
  await driver.open([], program);
  await waitFor(async () => (await driver.run("return document.getElementById('root')?.childElementCount ?? 0;")).value > 0, 'the client', 60000);
  return { session, driver, program };
}

// Processes of this machine whose program is `path`.
function processesOf(path) {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === path;
      } catch {
        return false;
      }
    })
    .map(Number);
}

const bannerText = 'return document.querySelector(".update-banner")?.textContent ?? null;';

test('a newer signed version is announced and shown; "Restart to update" replaces the program and the new version runs', async () => {
  const host = await startUpdateHost();
  const next = readFileSync(NEXT_BINARY);
  let started = [];
  host.offer('0.3.0', next, Buffer.from(sign(next)).toString('base64'));
  // The client is signed in and its frame drawn before the manifest is answered, so the
  // banner can only come from the announcement.
  const release = host.hold();
  const { session, driver, program } = await startCopy(host, { output: true });
  try {
    await signInShell(driver, shared.service.url);
    await driver.command('POST', '/url', { url: 'fenmor-app://localhost/' });
    await waitFor(async () => value(await driver.run("return !!document.querySelector('nav');")), 'the frame', 30000);
    assert.equal(value(await driver.run(bannerText)), null);
    release();

    await waitFor(async () => value(await driver.run(bannerText)), 'the update banner', 60000).catch((e) => {
      throw new Error(`${e.message}; asked ${JSON.stringify(host.requests)}; the shell said: ${driver.output}`);
    });
    assert.equal(value(await driver.run(bannerText)), 'Fenmor 0.3.0 is ready.Restart to update');
    assert.equal(value(await driver.invoke('pending_update')), '0.3.0');
    const [packagePath] = host.packages.keys();
    assert.deepEqual(host.asked('/latest.json').map((r) => r.agent), ['Fenmor/0.2.0 (linux-x86_64)']);
    assert.equal(host.asked(packagePath).length, 1);

    const before = processesOf(program);
    assert.equal(before.length, 1);
    // The user's press: the program is replaced, the new one starts and this one ends.
    // The program may end before the driver hears back from this script: that is no failure.
    await driver.run("setTimeout(() => [...document.querySelectorAll('.update-banner button')][0].click(), 0); return true;").catch(() => null);
    await waitFor(() => host.asked('/latest.json').some((r) => r.agent === 'Fenmor/0.3.0 (linux-x86_64)'), 'the new version checking for updates', 60000);
    await waitFor(() => !existsSync(`/proc/${before[0]}`) || readFileSync(`/proc/${before[0]}/stat`, 'utf8').split(' ')[2] === 'Z', 'the old copy to end', 30000);
    started = processesOf(program);
    assert.equal(started.length, 1, 'one copy runs');
    assert.notEqual(started[0], before[0]);
    assert.ok(readFileSync(program).equals(next), 'the program file is the new version');
    assert.deepEqual(readdirSync(dirname(program)), ['fenmor'], 'nothing is left beside the program');
    // The running version is the one on the host: it parks nothing.
    assert.equal(host.asked(packagePath).length, 1);
  } finally {
    for (const pid of started) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        /* gone */
      }
    }
    await driver.close();
    await session.stop();
    await host.stop();
  }
});

test('a bad signature parks nothing and says why on standard error; the same version parks nothing', async () => {
  const host = await startUpdateHost();
  const next = readFileSync(NEXT_BINARY);
  // Signed, then changed on the host.
  const tampered = Buffer.from(next);
  tampered[tampered.length - 100] ^= 0xff;
  host.offer('0.3.0', tampered, sign(next));
  let { session, driver } = await startCopy(host, { output: true });
  try {
    await waitFor(() => driver.output.includes('update check failed: '), 'the failure line', 60000);
    assert.match(driver.output, /^update check failed: the update's signature does not match the downloaded package$/m);
    assert.equal(host.requests.length, 2, 'the manifest and the package, once each');
    assert.equal(value(await driver.invoke('pending_update')), null);
    assert.equal(value(await driver.run(bannerText)), null);
    await driver.close();
    await session.stop();

    host.requests.length = 0;
    host.offer('0.2.0', next, sign(next));
    ({ session, driver } = await startCopy(host, { output: true }));
    await waitFor(() => host.asked('/latest.json').length === 1, 'the check');
    assert.equal(value(await driver.invoke('pending_update')), null);
    assert.deepEqual(host.requests.map((r) => r.path), ['/latest.json'], 'no download for the running version');
    assert.doesNotMatch(driver.output, /update check failed/);
  } finally {
    await driver.close();
    await session.stop();
    await host.stop();
  }
});

test('a package that fails to start leaves the old program in place and says why', async () => {
  const host = await startUpdateHost();
  const broken = Buffer.from('#!/bin/sh\nexit 3\n');
  host.offer('0.3.0', broken, sign(broken));
  const { session, driver, program } = await startCopy(host);
  try {
    await waitFor(async () => value(await driver.invoke('pending_update')) === '0.3.0', 'the parked update', 60000);
    const reply = await driver.invoke('install_update');
    assert.equal(reply.error, 'the new version did not start: it exited with status 3');
    assert.ok(readFileSync(program).equals(readFileSync(SHELL_BINARY)), 'the old program is in place');
    assert.deepEqual(readdirSync(dirname(program)), ['fenmor']);
    // Still running, and the update is gone for this run.
    assert.equal(value(await driver.invoke('pending_update')), null);
    assert.equal((await driver.invoke('install_update')).error, 'no update is ready');
  } finally {
    await driver.close();
    await session.stop();
    await host.stop();
  }
});
