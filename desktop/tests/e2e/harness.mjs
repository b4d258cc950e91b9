// Runs the real shell for end-to-end tests: its own X display, session bus,
// unlocked keyring, temporary HOME and a WebKitWebDriver that starts the
// test build with --automation. Everything started here is stopped by pid.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before } from 'node:test';

export const SHELL_BINARY = resolve(
  process.env.FENMOR_TEST_BINARY ?? new URL('../../build-test/fenmor', import.meta.url).pathname,
);
const COMMAND_TIMEOUT_MS = 20000;

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(check, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
}

function stop(child) {
  if (child && child.exitCode === null && child.signalCode === null) {
    try {
      process.kill(child.pid, 'SIGTERM');
    } catch {
      /* already gone */
    }
  }
}

function readLine(stream, pattern, what) {
  return new Promise((done, fail) => {
    let buffer = '';
    const timer = setTimeout(() => fail(new Error(`no ${what} within 10 s: ${buffer}`)), 10000);
    stream.on('data', (chunk) => {
      buffer += chunk;
      const match = buffer.match(pattern);
      if (match) {
        clearTimeout(timer);
        done(match[1]);
      }
    });
  });
}

// An X server for the whole test file.
export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await readLine(xvfb.stdio[3], /^(\d+)\n/, 'Xvfb display');
  return { display: `:${display}`, stop: () => stop(xvfb) };
}

// A user session: HOME, XDG folders, bus and (optionally) the Secret Service.
export class Session {
  static async start({ display, secretService = true, env = {} }) {
    const s = new Session();
    s.root = mkdtempSync(join(tmpdir(), 'fenmor-e2e-'));
    s.children = [];
    const dirs = { HOME: 'home', XDG_DATA_HOME: 'data', XDG_CONFIG_HOME: 'config', XDG_CACHE_HOME: 'cache', XDG_RUNTIME_DIR: 'runtime' };
    s.env = { PATH: process.env.PATH, DISPLAY: display, LANG: 'C.UTF-8', NO_AT_BRIDGE: '1', ...env };
    for (const [key, name] of Object.entries(dirs)) {
      const dir = join(s.root, name);
      mkdirSync(dir, { mode: 0o700 });
      s.env[key] = dir;
    }
    // A bus without service activation, so only what is started here runs.
    const config = join(s.root, 'bus.conf');
    writeFileSync(
      config,
      `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=${s.root}</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>`,
    );
    const bus = spawn('dbus-daemon', ['--config-file', config, '--nofork', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    s.children.push(bus);
    s.env.DBUS_SESSION_BUS_ADDRESS = await readLine(bus.stdout, /^(\S+)\n/, 'bus address');
    if (secretService) {
      const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
        env: s.env,
        stdio: ['pipe', 'ignore', 'ignore'],
      });
      keyring.stdin.end('test-keyring-password');
      s.children.push(keyring);
      await waitFor(() => s.busHasName('org.freedesktop.secrets'), 'the Secret Service on the bus');
    }
    return s;
  }

  busHasName(name) {
    const out = execFileSync(
      'dbus-send',
      ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.ListNames'],
      { env: this.env, encoding: 'utf8' },
    );
    return out.includes(`"${name}"`);
  }

  // Starts the shell the way a user would (a second copy, for instance).
  spawnShell(args = []) {
    const child = spawn(SHELL_BINARY, args, { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
    this.children.push(child);
    child.output = '';
    child.stdout.on('data', (d) => (child.output += d));
    child.stderr.on('data', (d) => (child.output += d));
    child.exited = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));
    return child;
  }

  // With `output`, what the driver and the shell it starts write on standard
  // error is kept in the driver's `output`.
  async startDriver({ output = false } = {}) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: this.env,
      stdio: output ? ['ignore', 'ignore', 'pipe'] : 'ignore',
    });
    this.children.push(driver);
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver');
    const client = new Driver(base);
    if (output) driver.stderr.on('data', (d) => (client.output += d));
    return client;
  }

  async stop() {
    const children = this.children.reverse();
    for (const child of children) stop(child);
    // Each has 10 s to go after SIGTERM before it is killed.
    await Promise.all(
      children.map((child) =>
        child.exitCode !== null || child.signalCode !== null
          ? null
          : new Promise((done) => {
              const kill = setTimeout(() => {
                try {
                  process.kill(child.pid, 'SIGKILL');
                } catch {
                  /* already gone */
                }
              }, 10000);
              child.once('exit', () => {
                clearTimeout(kill);
                done();
              });
            }),
      ),
    );
    // The web engine's own processes (children of the shell) may still be writing their caches
    // for a moment: removal retries while the folder refills.
    rmSync(this.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

// Plain HTTP against the WebDriver API.
export class Driver {
  constructor(base) {
    this.base = base;
    this.output = '';
  }

  async request(method, path, body) {
    let response;
    try {
      response = await fetch(`${this.base}${path}`, {
        method,
        headers: body ? { 'content-type': 'application/json' } : {},
        body: body ? JSON.stringify(body) : undefined,
        signal: AbortSignal.timeout(COMMAND_TIMEOUT_MS),
      });
    } catch (e) {
      // A timeout surfaces as a bare DOMException; name the command that hung.
      throw new Error(`${method} ${path}: ${e.name === 'TimeoutError' ? `no answer within ${COMMAND_TIMEOUT_MS} ms` : e.message}`);
    }
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${json.value?.error} ${json.value?.message}`);
    return json.value;
  }

  // Launches the shell (the test build, or `binary`) with the given extra arguments.
  async open(args = [], binary = SHELL_BINARY) {
    const value = await this.request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
        },
      },
    });
    this.session = value.sessionId;
    return this;
  }

  command(method, path, body) {
    return this.request(method, `/session/${this.session}${path}`, body);
  }

  // Runs `body` as an async function in the page; `args` are its arguments.
  run(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...a) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (e) => done({ error: typeof e === 'string' ? e : String(e && e.message || e) }));`;
    return this.command('POST', '/execute/async', { script, args });
  }

  async invoke(cmd, args) {
    return this.run('return window.__FENMOR__.invoke(a[0], a[1]);', cmd, args ?? {});
  }

  // WebDriver element handles, so typing and clicking go through real input events.
  async find(selector) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(element)[0];
  }

  async type(selector, text) {
    const id = await this.find(selector);
    await this.command('POST', `/element/${id}/value`, { text });
  }

  async click(selector) {
    const id = await this.find(selector);
    await this.command('POST', `/element/${id}/click`, {});
  }

  async path() {
    return (await this.run('return location.pathname;')).value;
  }

  async text(selector) {
    return this.run('const el = document.querySelector(a[0]); return el ? el.textContent : null;', selector);
  }

  async close() {
    if (!this.session) return;
    try {
      await this.command('DELETE', '');
    } catch {
      /* the app may already be gone */
    }
    this.session = undefined;
  }
}

// Colour of one pixel of a PNG (given as base64), as "#RRGGBB".
export function pixel(pngBase64, x, y) {
  const dir = mkdtempSync(join(tmpdir(), 'fenmor-shot-'));
  try {
    const file = join(dir, 'shot.png');
    writeFileSync(file, Buffer.from(pngBase64, 'base64'));
    const out = execFileSync('convert', [file, '-format', `%[hex:p{${x},${y}}]`, 'info:'], { encoding: 'utf8' });
    return `#${out.trim().slice(0, 6).toUpperCase()}`;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export const DEMO_PASSWORD = 'shell-e2e-demo-password';
const SERVICE_DIR = resolve(new URL('../../../service', import.meta.url).pathname);

// The local finance service on a free port with a fresh in-memory database.
// The shell's page (origin fenmor-app://localhost) is among its default origins.
export async function startService() {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const child = spawn(`${SERVICE_DIR}/node_modules/.bin/tsx`, ['src/server.ts'], {
    cwd: SERVICE_DIR,
    env: {
      PATH: process.env.PATH,
      HOME: process.env.HOME,
      PORT: String(port),
      FENMOR_DB: ':memory:',
      FENMOR_DEMO_PASSWORD: DEMO_PASSWORD,
      FENMOR_LOG_LEVEL: 'warn',
    },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  await waitFor(async () => (await fetch(`${url}/api/health`)).ok, 'the local service', 120000);
  return {
    url,
    stop: () => {
      stop(child);
      return new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
    },
  };
}

// A display and a local service shared by every test of a file: started before
// the first test, stopped after the last. Its `display` and `service` are there
// once the tests run.
export function sharedDisplayAndService() {
  const shared = { display: null, service: null };
  before(async () => {
    shared.display = await startDisplay();
    shared.service = await startService();
  });
  after(async () => {
    await shared.service?.stop();
    shared.display?.stop();
  });
  return shared;
}

// Signs the demo owner in at the service `serviceUrl`; answers the session token.
export async function demoToken(serviceUrl) {
  const response = await fetch(`${serviceUrl}/api/auth/sign-in/email`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: 'demo@fenmor.local', password: DEMO_PASSWORD }),
  });
  const token = response.headers.get('set-auth-token');
  if (!token) throw new Error(`sign-in answered ${response.status}`);
  return token;
}

// Signs the demo owner in and keeps the token in the shell's credential store,
// where the client reads it at its next start.
export async function signInShell(driver, serviceUrl) {
  value(await driver.invoke('write_session_token', { token: await demoToken(serviceUrl) }));
}

// X11 helpers: run a tool on the session's display, find the main window, read its icon.
export function x(session, tool, args) {
  return execFileSync(tool, args, { env: session.env, encoding: 'utf8' }).trim();
}

export function mainWindowId(session) {
  return x(session, 'xdotool', ['search', '--onlyvisible', '--name', '^Fenmor$']).split('\n')[0];
}

// Colour of one pixel of the window icon as the window manager sees it.
export function iconPixel(session, px, py) {
  const out = x(session, 'xprop', ['-id', mainWindowId(session), '-f', '_NET_WM_ICON', '32c', '_NET_WM_ICON']);
  const numbers = out.slice(out.indexOf('=') + 1).split(',').map((n) => Number(n.trim()));
  const [width, height] = numbers;
  if (width !== 256 || height !== 256) throw new Error(`unexpected icon size ${width}x${height}`);
  const argb = numbers[2 + py * width + px] >>> 0;
  return `#${(argb & 0xffffff).toString(16).padStart(6, '0').toUpperCase()}`;
}


// The session token as the Secret Service holds it, or null.
export function storedToken(session) {
  try {
    return execFileSync('secret-tool', ['lookup', 'service', 'io.fenmor.desktop', 'account', 'session'], {
      env: session.env,
      encoding: 'utf8',
    });
  } catch {
    return null;
  }
}

// Starts a session on `display`, opens the shell in it once the client has rendered and runs
// `body(driver, session)`. `options.prepare(session)` runs before the shell starts.
export async function withShellOn(display, options, body) {
  const session = await Session.start({ display: display.display, ...options });
  options.prepare?.(session);
  const driver = await session.startDriver();
  try {
    await driver.open(options.args ?? []);
    await waitFor(async () => (await driver.run("return document.getElementById('root')?.childElementCount ?? 0;")).value > 0, 'the client');
    await body(driver, session);
  } finally {
    await driver.close();
    await session.stop();
  }
}

// The value of a script reply; a rejection fails the test.
export function value(reply) {
  if (reply.error !== undefined) throw new Error(`rejected: ${reply.error}`);
  return reply.value;
}

// Stands in for the desktop's browser and mail program: records each address handed to the
// default handler of `schemes`. Returns a function that reads the addresses so far.
export function installRecordingOpener(session, schemes = ['https', 'mailto']) {
  const opened = join(session.root, 'opened.txt');
  const script = join(session.root, 'opener.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  const apps = join(session.env.XDG_DATA_HOME, 'applications');
  mkdirSync(apps, { recursive: true });
  const types = schemes.map((s) => `x-scheme-handler/${s}`);
  writeFileSync(
    join(apps, 'recording-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=${types.join(';')};\n`,
  );
  writeFileSync(
    join(session.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    `[Default Applications]\n${types.map((t) => `${t}=recording-opener.desktop\n`).join('')}`,
  );
  return () => (existsSync(opened) ? readFileSync(opened, 'utf8').trim().split('\n') : []);
}

// The desktop's notification server on the session's bus, and a monitor of the notices sent
// to it: answers a function that gives what the monitor has seen of every Notify call.
export function startNotificationServer(session) {
  const server = spawn('/usr/lib/notification-daemon/notification-daemon', [], { env: session.env, stdio: 'ignore' });
  session.children.push(server);
  const monitor = spawn(
    'dbus-monitor',
    ['--session', "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
    { env: session.env, stdio: ['ignore', 'pipe', 'ignore'] },
  );
  session.children.push(monitor);
  let seen = '';
  monitor.stdout.on('data', (d) => (seen += d));
  return () => seen;
}
